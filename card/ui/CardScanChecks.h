// The crashed-file check before a removable card is scanned, with the question that offers the
// disk check, and the disk check itself (also offered by the file list's line about damaged
// files).
#pragma once

#include "card/CheckDisk.h"
#include "catalogue/MgrDBSearch.h"

#include <QString>

#include <functional>

class QWidget;

namespace trevix {

class IMountTable;
class IUserMessages;

class CCardScanChecks final : public ICardCheckHost {
public:
    // Raised around the disk check, so that the card's unmount and mount for its repair are not
    // taken for its removal.
    using ModalFlag = std::function<void(bool raised)>;

    // caption: of the question and the message (the application name).
    CCardScanChecks(QWidget& owner, const IMountTable& mounts, IUserMessages& messages,
                    QString caption, ModalFlag modalFlag = {})
        : owner_(owner), mounts_(mounts), messages_(messages), caption_(std::move(caption)),
          modalFlag_(std::move(modalFlag)) {}

    bool IsRemovable(const std::string& root) override;
    bool CheckCrashedFiles(const std::string& root) override;
    bool AskOkCancel(const std::string& text) override;
    bool CanCheckDisk(const std::string& root) override;
    void RunCheckDisk(const std::string& root) override;

private:
    QWidget& owner_;
    const IMountTable& mounts_;
    IUserMessages& messages_;
    QString caption_;
    ModalFlag modalFlag_;
    CSystemCardMounter mounter_;
};

} // namespace trevix
