// Internal: the notification-area icon's pictures at the sizes panels show, and the same
// pictures as an icon theme of the icon's own, in a folder that only this user can write.
// A StatusNotifierItem host that is handed pictures (IconPixmap) scales the one it picks
// to its own size: xfce4-panel 4.18 takes the largest and blurs it. Given a name and a
// theme's folder (IconName, IconThemePath), the same panel, like GTK's other users, loads
// the file drawn for its size.
#pragma once
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <string>
#include <vector>

#include "platform/own_folder.h"

namespace platform {

// The sizes that panels show icons at, smallest first.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64};

// The icon's picture at each of those sizes, in their order: its drawing for the size;
// else the picture itself where its pixels become whole blocks of it; else the largest
// drawing below it. None for an icon without a picture.
QList<QImage> IconAtSizes(const QIcon& icon);

class IconTheme {
public:
    // Where the theme's folder may be made, in turn: $XDG_RUNTIME_DIR, when it is this
    // user's own and closed to others, and /tmp.
    static std::vector<std::string> Places();

    // Removes the themes' folders that the program's earlier runs left in those places
    // when they ended without removing them (killed, crashed, the power gone): only this
    // user's own folders of the program's name, never through a link, and never one whose
    // run still holds it (another copy, started with another home folder).
    static void RemoveLeftBehind(const std::vector<std::string>& places = Places());

    // Nothing is made until a name is asked for.
    explicit IconTheme(std::vector<std::string> places = Places());
    // Removes the folder with everything in it.
    ~IconTheme();
    IconTheme(const IconTheme&) = delete;
    IconTheme& operator=(const IconTheme&) = delete;

    // The name of the icon's pictures in the theme, or empty where the theme cannot hold
    // them (no folder could be made, the disk is full): then a host has the pictures
    // alone. The first name asked for makes the folder and writes every icon picture
    // there is, so that the other look is in place before a host looks for it.
    QString NameOf(const QIcon& icon);
    // The folder that holds the theme (a host's IconThemePath); empty while there is none.
    QString Path() const;

private:
    bool Make();
    bool Write(const QIcon& icon);

    std::vector<std::string> m_places;
    bool m_tried = false;
    OwnFolder m_folder;  // the theme's own folder, made fresh
    int m_hold = -1;     // the run's lock on it, for as long as the folder is there
    OwnFolder m_theme;   // the theme in it, with a folder for each size
    std::map<qint64, QString> m_names;  // by the icon's cache key; empty where it failed
};

}  // namespace platform
