// Menus: a tree of items with captions, check marks and Enabled and Visible states.
// A caption of "-" makes a separator.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace platform {

class MenuItem {
public:
    explicit MenuItem(std::string caption);
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Caption() const { return m_caption; }
    bool IsSeparator() const { return m_caption == "-"; }

    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    // A switch: its check mark is turned on and off by the user. A notification area that
    // shows the menu itself gives a switch its tick box whether it is ticked or not, and
    // an item that bears a mark is shown as one too.
    bool Checkable() const { return m_checkable || m_checked; }
    void SetCheckable(bool checkable);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // A top-level menu that is not visible shows no menu bar; it still pops up.
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    void Add(MenuItem& child) { m_items.push_back(&child); }
    const std::vector<MenuItem*>& Items() const { return m_items; }

    // What choosing the item does.
    std::function<void()> onClick;
    void Click();

    // Told after the check mark, the Enabled or the Visible state has changed, whoever
    // changed it: the copy of the menu that a notification area shows follows it so.
    std::function<void(MenuItem&)> onChanged;

private:
    void Set(bool& state, bool value);

    std::string m_caption;
    bool m_checked = false;
    bool m_checkable = false;
    bool m_enabled = true;
    bool m_visible = true;
    std::vector<MenuItem*> m_items;
};

// Opens the menu's items as a modal pop-up at the mouse position and, once it has
// closed, runs the click of the chosen item. Pop-ups opened from the commands of
// other pop-ups (during a wait) go only a few deep: beyond that the menu does not open.
void PopupMenu(MenuItem& menu);

}  // namespace platform
