/*
 * Keeps the card's set.ini and sdid.ini in a folder before a format and rebuilds the card after
 * it. KeepConfigurationCopies has to run first, so that CompleteCardInitialisation can copy the
 * kept files back into the new config folder, or write the family's defaults when it cannot. The
 * copies are deleted in both cases, and the installer and system.ini are added last.
 */
#include "card/CardInit.h"

#include "card/CardFormat.h"
#include "card/SettingsFiles.h"
#include "platform/ProfileStore.h"
#include "platform/TraceLog.h"

namespace trevix {
namespace {

namespace fs = std::filesystem;

// Succeeds only when copy_file returns true and sets no error; failures come back through the
// error code rather than as exceptions.
bool CopyOver(const fs::path& from, const fs::path& to) {
    std::error_code error;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error) && !error;
}

} // namespace

ConfigurationCopies KeepConfigurationCopies(const std::string& root, const fs::path& folder,
                                            bool both) {
    ConfigurationCopies copies;
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string setIni = SetIniPath(root);
    // A set.ini without SDINFO/VERSIONID reads as "21", which is not "20", so its sdid.ini is kept
    // too.
    copies.versionId = ProfileStore(setIni).ReadString("SDINFO", "VERSIONID", "21");
    if (CopyOver(setIni, folder / "set.ini"))
        copies.setIni = folder / "set.ini";
    if ((both || copies.versionId != "20") && CopyOver(SdidIniPath(root), folder / "sdid.ini"))
        copies.sdidIni = folder / "sdid.ini";
    return copies;
}

int ExpectedVersionId(int modelCode) {
    switch (modelCode) {
    case 21:
    case 22:
        return 1;
    case 23:
        return 2;
    case 24:
        return 3;
    default:
        return 0;
    }
}

void DeleteConfigurationCopies(const ConfigurationCopies& copies) {
    std::error_code error;
    for (const fs::path& copy : {copies.setIni, copies.sdidIni})
        if (!copy.empty())
            fs::remove(copy, error);
}

bool CompleteCardInitialisation(const CardInitContext& context, const ConfigurationCopies& copies,
                                bool restore) {
    CreateCardFolders(context.root, context.modelCode);
    const fs::path config = fs::path(context.root) / "config";
    bool restored = false;
    if (restore) {
        // Only a restored set.ini counts as restored. A failed sdid.ini copy is traced but leaves
        // restored unchanged.
        restored = !copies.setIni.empty() && CopyOver(copies.setIni, config / "set.ini");
        if (!restored)
            TRACE("Backup config fail");
        if (context.modelCode >= 21 && !copies.sdidIni.empty() &&
            !CopyOver(copies.sdidIni, config / "sdid.ini"))
            TRACE("Backup SDID fail");
    }
    // An unknown model code has no family, so it gets no settings at all.
    if (!restored) {
        if (const std::optional<SettingsFamily> family = FamilyOfModel(context.modelCode))
            WriteDefaultSettings(*family, context.root);
    }
    DeleteConfigurationCopies(copies);

    std::error_code error;
    const fs::path pcsw = fs::path(context.root) / "pcsw";
    fs::create_directory(pcsw, error);
    // The break means only the first name found is copied, so setup.exe wins when both exist.
    for (const char* name : kInstallerNames) {
        if (fs::is_regular_file(context.startDirectory / name, error)) {
            CopyOver(context.startDirectory / name, pcsw / name);
            break;
        }
    }
    if (context.vendor != 1)
        WriteSystemIni(context.root, context.utcOffsetSeconds, context.standard);
    return restored;
}

} // namespace trevix
