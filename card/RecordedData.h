// The card folders that hold recorded data, which a settings change or the data deletion
// empties, and the small write test made before the settings are saved.
#pragma once

#include "card/RecorderSettings.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

// The folders a change that removes recorded data empties: audio/event, audio/normal,
// audio/memo and ch1 .. ch4 with their event, normal and memo folders; then memo2 .. memo4 of
// the cameras 2 .. 4 whose memo box is cleared. The memo and log folders stay.
std::vector<std::string> FoldersEmptiedBySettingsChange(std::string_view root,
                                                        const CRecorderSettings& settings);

// The folders the deletion of all recorded data empties: the recording folders of a settings
// change, every memo folder (memo1 .. memo4, memoaudio, memo) and the log folder.
std::vector<std::string> AllRecordedDataFolders(std::string_view root);

// Deletes the plain files directly inside each folder; folders inside stay, a missing folder is
// skipped. Returns the number of files that could not be deleted.
int DeleteFilesIn(std::span<const std::string> folders);
// The same, calling afterEachFile once per file tried.
int DeleteFilesIn(std::span<const std::string> folders, const std::function<void()>& afterEachFile);

// The plain files directly inside the folders (folders inside are not entered).
int CountFilesIn(std::span<const std::string> folders);

// Creates root/test.txt and deletes it again: false when the card does not take a file.
bool CardTakesTestFile(std::string_view root);

} // namespace trevix
