/*
 * Builds the panel's pull-down menus from a flat table in which each entry carries a depth, a kind
 * and a command identifier. A stack of open menus turns the depths into nesting, and the command
 * context decides which entries are enabled and checked. CommandOfAction later reads the chosen
 * action's identifier back from its data.
 */
#include "shell/ui/PanelMenus.h"

#include "app/Lang.h"

#include <vector>

namespace trevix {

namespace {

// Looks up the entry's key in the menu section, passing the entry's own text along.
QString MenuText(const cmd::MenuEntry& entry) {
    return QString::fromStdString(Lang(cmd::kMenuSection, entry.key, entry.text));
}

// Uses the key's explicit length, so the key does not have to be null-terminated.
QString ObjectName(const cmd::MenuEntry& entry) {
    return QString::fromLatin1(entry.key.data(), static_cast<qsizetype>(entry.key.size()));
}

} // namespace

std::unique_ptr<QMenu> BuildPanelMenu(cmd::PanelMenu menu, const CommandContext& context,
                                      QWidget* owner) {
    auto root = std::make_unique<QMenu>(owner);
    std::span<const cmd::MenuEntry> entries = cmd::MenuEntries(menu);
    // Vendor 999 sees only the Help menu's first item.
    if (menu == cmd::PanelMenu::Help && !HelpShowsHomepage(context.vendor))
        entries = entries.first(1);

    // The menu open at each depth; a submenu entry opens the next depth.
    std::vector<QMenu*> open = {root.get()};
    for (const cmd::MenuEntry& entry : entries) {
        // Resizing to depth+1 closes any deeper submenus: after items at depth 1, an entry at
        // depth 0 shrinks open back to {root} and lands in the root menu.
        open.resize(static_cast<std::size_t>(entry.depth) + 1);
        QMenu* parent = open.back();
        switch (entry.kind) {
        case cmd::MenuEntryKind::Separator:
            parent->addSeparator();
            break;
        case cmd::MenuEntryKind::Submenu: {
            QMenu* submenu = parent->addMenu(MenuText(entry));
            submenu->setObjectName(ObjectName(entry));
            submenu->menuAction()->setObjectName(ObjectName(entry));
            submenu->setEnabled(MenuItemEnabled(entry.id, context));
            // Pushed so that the next entries, one level deeper, are added to this submenu.
            open.push_back(submenu);
            break;
        }
        case cmd::MenuEntryKind::Item: {
            QAction* action = parent->addAction(MenuText(entry));
            action->setObjectName(ObjectName(entry));
            action->setData(entry.id);
            action->setEnabled(MenuItemEnabled(entry.id, context));
            // Only checked items become checkable; unchecked items stay plain actions with no
            // check box.
            if (MenuItemChecked(entry.id, context)) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            break;
        }
        }
    }
    return root;
}

// Returns 0 for a null action or for data that does not convert to an int, such as a submenu's
// action, which never receives data.
int CommandOfAction(const QAction* action) {
    if (action == nullptr)
        return 0;
    bool ok = false;
    const int id = action->data().toInt(&ok);
    return ok ? id : 0;
}

} // namespace trevix
