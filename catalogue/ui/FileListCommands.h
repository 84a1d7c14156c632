// The file-list window as the main panel's commands reach it.
#pragma once

#include "catalogue/SearchViews.h"

namespace trevix {

class IFileListCommands {
public:
    virtual ~IFileListCommands() = default;
    virtual void ShowList(SearchList list) = 0; // as its tab buttons do
    virtual void CheckAll() = 0;
    virtual void UncheckAll() = 0;
    virtual void Close() = 0; // leaves the loaded state
    virtual void ShowTabsAndLists() = 0;
    virtual bool ShowsLoadedList() const = 0;
    virtual bool LoadedLogListVisible() const = 0;
    virtual int TickedMemoCount() const = 0;
};

} // namespace trevix
