// The card initialisation around the format: the configuration copies kept in the documents
// folder while the card is formatted, and after the format the settings restored or written
// anew, the copies removed, the installer copied into pcsw and system.ini written.
#pragma once

#include "card/RecorderSettings.h"

#include <filesystem>
#include <string>

namespace trevix {

struct ConfigurationCopies {
    std::filesystem::path setIni; // in the documents folder; empty when not kept
    std::filesystem::path sdidIni;
    std::string versionId; // SDINFO / VERSIONID of the card's set.ini ("21" when missing)
};

// Copies the card's set.ini and sdid.ini into folder (overwriting); sdid.ini only when the
// card's VERSIONID is not "20", unless both is set. Missing files are not copied.
ConfigurationCopies KeepConfigurationCopies(const std::string& root,
                                            const std::filesystem::path& folder, bool both);
// The VERSIONID that a card of model carries: 1 for 21 and 22, 2 for 23, 3 for 24, else 0.
int ExpectedVersionId(int modelCode);
void DeleteConfigurationCopies(const ConfigurationCopies& copies);

struct CardInitContext {
    std::string root;
    int modelCode = 21;
    std::filesystem::path startDirectory; // where the installer lies
    int vendor = 1;
    int utcOffsetSeconds = 0;
    VideoStandard standard = VideoStandard::Ntsc;
};

// The steps after a successful format: the folder tree, the settings restored from the copies
// when restore is set (else the model's defaults written), the copies deleted, the installer
// copied into pcsw and system.ini written unless the vendor is 1. True when the settings were
// restored from the copies.
bool CompleteCardInitialisation(const CardInitContext& context, const ConfigurationCopies& copies,
                                bool restore);

// The installer copied onto the card: the first of these in the start directory that exists.
inline constexpr const char* kInstallerNames[] = {"setup.exe", "trevix-install.sh"};

} // namespace trevix
