/*
 * Builds lists of card folders that hold recorded data, then counts or deletes the plain files
 * directly inside them. Both lists start with the same audio and ch1 .. ch4 recording folders and
 * differ in the memo and log folders that follow. Every path goes through CardPathOnDisk.
 */
#include "card/RecordedData.h"

#include "platform/CardPath.h"

#include <filesystem>
#include <fstream>

namespace trevix {
namespace {

// The lists always cover ch1 .. ch4, whatever the settings' camera count.
constexpr int kCardFolderCameras = 4;

// Yields 15 paths: three under audio, then event, normal and memo for each of ch1 .. ch4.
std::vector<std::string> RecordingFolders(std::string_view root) {
    std::vector<std::string> folders;
    for (const char* kind : {"event", "normal", "memo"})
        folders.push_back(CardPathOnDisk(root, std::string("audio/") + kind));
    for (int camera = 1; camera <= kCardFolderCameras; ++camera)
        for (const char* kind : {"event", "normal", "memo"})
            folders.push_back(
                CardPathOnDisk(root, "ch" + std::to_string(camera) + "/" + std::string(kind)));
    return folders;
}

// camera is zero-based, so camera 1 gives memo2.
std::string CameraMemoFolder(std::string_view root, int camera) {
    return CardPathOnDisk(root, "memo" + std::to_string(camera + 1));
}

} // namespace

std::vector<std::string> FoldersEmptiedBySettingsChange(std::string_view root,
                                                        const CRecorderSettings& settings) {
    std::vector<std::string> folders = RecordingFolders(root);
    // Starts at index 1, so memo1 is never added. With three cameras, only memo2 and memo3 are
    // checked.
    for (int camera = 1; camera < settings.CameraCount(); ++camera)
        if (!settings.Values().cameras[static_cast<std::size_t>(camera)].memo)
            folders.push_back(CameraMemoFolder(root, camera));
    return folders;
}

std::vector<std::string> AllRecordedDataFolders(std::string_view root) {
    std::vector<std::string> folders = RecordingFolders(root);
    // Four-channel cards keep their memos in memo1 .. memo4 and memoaudio: all recorded data
    // includes them.
    for (int camera = 0; camera < kCardFolderCameras; ++camera)
        folders.push_back(CameraMemoFolder(root, camera));
    folders.push_back(CardPathOnDisk(root, "memoaudio"));
    folders.push_back(CardPathOnDisk(root, "memo"));
    folders.push_back(CardPathOnDisk(root, "log"));
    return folders;
}

// Passes a do-nothing callback, so both overloads run the same loop.
int DeleteFilesIn(std::span<const std::string> folders) {
    return DeleteFilesIn(folders, [] {});
}

int CountFilesIn(std::span<const std::string> folders) {
    int count = 0;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (std::filesystem::directory_iterator entries(folder, error), end;
             !error && entries != end; entries.increment(error))
            if (!entries->is_directory(error))
                ++count;
    }
    return count;
}

int DeleteFilesIn(std::span<const std::string> folders,
                  const std::function<void()>& afterEachFile) {
    int failures = 0;
    for (const std::string& folder : folders) {
        std::error_code error;
        std::filesystem::directory_iterator entries(folder, error);
        // A folder that cannot be opened is skipped and adds no failure.
        if (error)
            continue;
        for (const auto& entry : entries) {
            if (entry.is_directory(error))
                continue;
            if (!std::filesystem::remove(entry.path(), error) || error)
                ++failures;
            // Runs once per non-directory entry, whether or not the removal worked.
            afterEachFile();
        }
    }
    return failures;
}

bool CardTakesTestFile(std::string_view root) {
    if (root.empty())
        return false;
    const std::filesystem::path file = JoinCardPath(root, "test.txt");
    {
        // The inner scope closes the stream before the file is removed.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
    }
    std::error_code error;
    // Only creating the file decides the result; a failed delete still returns true.
    std::filesystem::remove(file, error);
    return true;
}

} // namespace trevix
