// Folders of this user's own, opened by walks that no other user can bend: where the
// per-user settings, the single-instance lock and the files of the notification-area
// icon's pictures are kept.
#pragma once
#include <string>

namespace platform {

// The home folder: $HOME when it holds an absolute path, otherwise the account's; no
// trailing separator. Empty when neither is known, or when it is "/", the home of
// system accounts, which is nobody's own.
std::string HomeFolder();

// Whether a file or folder with this mode and group may be written by a user other
// than this one: it is world-writable, or group-writable for a group that holds
// somebody else. A group of this user alone (a user private group, as a umask of 002
// goes with) counts as the user's own.
bool OthersMayWrite(unsigned mode, unsigned group);

// An open folder of this user's, or why there is none.
class OwnFolder {
public:
    enum class Make { No, Yes };  // whether missing folders are made (mode 0700)

    OwnFolder() = default;
    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    ~OwnFolder();

    // The folder at an absolute path, where a walk starts (the home folder, the desktop's
    // per-user folders). Every folder on the way to it must be one that only the system
    // and this user can change (owned by root or the user and written by nobody else, or
    // sticky as /tmp is, whose entries only their owners may rename); a symbolic link is
    // followed only where it stands in such a folder. The folder itself must be the
    // user's own and written by nobody else.
    static OwnFolder Open(const std::string& path, Make make);
    // No folder, for the reason given.
    static OwnFolder Unusable(std::string path, std::string problem, bool missing = false);
    // A folder made now inside the folder at `in`, named `prefix` and six letters or
    // digits, where nothing was: the user's own and closed to others (mode 0700), for
    // files that other programs of the user's read by their path. The way to `in` is
    // walked as Open walks it; `in` itself must be the user's own and closed to everybody
    // else ($XDG_RUNTIME_DIR), or root's and sticky, as /tmp is, where others may add
    // entries but not rename or remove the user's.
    static OwnFolder MakeFresh(const std::string& in, const std::string& prefix);
    // The folder at `in` as MakeFresh takes it, where it may make folders: the folders it
    // made there before are found in it.
    static OwnFolder FreshPlace(const std::string& in);

    // The folder `name` inside this one: never a symbolic link, the user's own and
    // written by nobody else. With closeToOthers a folder of the user's that others may
    // enter is closed to them (mode 0700) instead of refused.
    OwnFolder Below(const std::string& name, Make make, bool closeToOthers = false) const;

    // Removes the folder and everything in it, following no link, and closes it: whether
    // it is gone.
    bool Remove();

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // Why the folder cannot be used, naming it ("/home/a/.config is a symbolic link");
    // empty while it is open.
    const std::string& Problem() const { return m_problem; }
    // Whether the only problem is that it (or a folder above it) does not exist.
    bool Missing() const { return m_missing; }

private:
    // The folder at the path, walked to as Open walks, whoever owns it.
    static OwnFolder Reach(const std::string& path, Make make);

    int m_fd = -1;
    std::string m_path;
    std::string m_problem;
    bool m_missing = false;
};

}  // namespace platform
