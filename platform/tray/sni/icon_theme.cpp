#include "platform/tray/sni/icon_theme.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QPixmap>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "platform/draw/picture_impl.h"
#include "platform/system/fresh_name.h"

namespace platform {
namespace {

// The icon's picture for a size: its drawing for that size; else the picture itself where
// its pixels become whole blocks of it; else the largest drawing below it.
QImage ImageFor(const QIcon& icon, const QList<QSize>& drawn, int size)
{
    const auto exact = std::find_if(drawn.begin(), drawn.end(), [size](const QSize& d) { return d.width() == size; });
    QSize best = exact != drawn.end() ? *exact : drawn.first();  // the picture itself is the first
    if (exact == drawn.end() && size % std::max(1, best.width()) != 0)
        for (const QSize& d : drawn)
            if (d.width() < size && d.width() > best.width())
                best = d;
    // At its own size, whatever the screen's scale: the host scales it for its screen.
    return ImageAtSize(icon.pixmap(best, 1.0).toImage(), size);
}

std::string ProgramName()
{
    const std::string own = QCoreApplication::applicationName().toStdString();
    return own.empty() ? "tokibako" : own;
}

std::string FolderPrefix()
{
    return ProgramName() + "-icons-";
}

// The file in a theme's folder that its run holds locked while it lives: a later run that
// can take the lock has found the folder of a run that ended. It is locked before it gets
// its name, so that no other run ever finds it unlocked while its folder is being made.
constexpr char kHold[] = "lock";
constexpr char kHoldUnnamed[] = "lock.new";

int Hold(const OwnFolder& folder)
{
    const int fd = openat(folder.Descriptor(), kHoldUnnamed, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || renameat(folder.Descriptor(), kHoldUnnamed, folder.Descriptor(), kHold) != 0) {
        unlinkat(folder.Descriptor(), kHoldUnnamed, 0);
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the theme's folder is one that a run left behind: it has the lock that a run
// takes, a file of this user's own, and no run holds it. The lock stays taken meanwhile.
bool LeftBehind(const OwnFolder& folder, int& lock)
{
    lock = openat(folder.Descriptor(), kHold, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    return lock >= 0 && fstat(lock, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           flock(lock, LOCK_EX | LOCK_NB) == 0;
}

// The names in the folder that a theme's folder may have.
std::vector<std::string> ThemeFolderNames(const OwnFolder& place)
{
    std::vector<std::string> names;
    const int fd = openat(place.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return names;
    }
    while (const dirent* entry = readdir(dir))
        if (IsFreshName(entry->d_name, FolderPrefix()))
            names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

std::string SizeFolder(int size)
{
    return std::to_string(size) + "x" + std::to_string(size);
}

// The theme's folder of the pictures of a size.
OwnFolder PicturesOfSize(const OwnFolder& theme, int size, OwnFolder::Make make)
{
    return theme.Below(SizeFolder(size), make).Below("apps", make);
}

// The theme's description: one folder of pictures of a fixed size for each size, so
// that a host asking for one of them gets its picture as drawn, never scaled. It is
// named as the theme that every other theme falls back on, which is where a host looks
// for a name that its user's own theme does not have.
QByteArray IndexText()
{
    std::string folders, sections;
    for (int size : kIconSizes) {
        const std::string folder = SizeFolder(size) + "/apps";
        folders += (folders.empty() ? "" : ",") + folder;
        sections += "\n[" + folder + "]\nSize=" + std::to_string(size) + "\nContext=Applications\nType=Fixed\n";
    }
    const std::string text = "[Icon Theme]\nName=Hicolor\nComment=The notification-area icon of " + ProgramName() +
                             "\nDirectories=" + folders + "\n" + sections;
    return QByteArray::fromStdString(text);
}

QByteArray PngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// A new file in the folder, holding the bytes; none is left where they could not all
// be written.
bool WriteNew(const OwnFolder& folder, const std::string& name, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    const int fd =
        openat(folder.Descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + at, std::size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
    }
    const bool whole = close(fd) == 0 && at == bytes.size();
    if (!whole)
        unlinkat(folder.Descriptor(), name.c_str(), 0);
    return whole;
}

}  // namespace

QList<QImage> IconAtSizes(const QIcon& icon)
{
    QList<QImage> images;
    const QList<QSize> drawn = icon.availableSizes();
    if (icon.isNull() || drawn.isEmpty())
        return images;
    for (int size : kIconSizes)
        images.push_back(ImageFor(icon, drawn, size));
    return images;
}

std::vector<std::string> IconTheme::Places()
{
    std::vector<std::string> places;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        places.emplace_back(runtime);
    places.emplace_back("/tmp");
    return places;
}

void IconTheme::RemoveLeftBehind(const std::vector<std::string>& places)
{
    for (const std::string& in : places) {
        const OwnFolder place = OwnFolder::FreshPlace(in);
        if (!place.IsOpen())
            continue;
        for (const std::string& name : ThemeFolderNames(place)) {
            // Never a link, and only a folder of this user's that nobody else may change.
            OwnFolder folder = place.Below(name, OwnFolder::Make::No);
            int lock = -1;
            if (folder.IsOpen() && LeftBehind(folder, lock))
                folder.Remove();
            if (lock >= 0)
                close(lock);
        }
    }
}

IconTheme::IconTheme(std::vector<std::string> places) : m_places(std::move(places)) {}

IconTheme::~IconTheme()
{
    m_theme = OwnFolder();
    m_folder.Remove();
    if (m_hold >= 0)
        close(m_hold);
}

QString IconTheme::Path() const
{
    return m_folder.IsOpen() ? QString::fromStdString(m_folder.Path() + "/icons") : QString();
}

QString IconTheme::NameOf(const QIcon& icon)
{
    if (icon.isNull())
        return {};
    if (!m_tried) {
        m_tried = true;
        if (Make())
            for (const QIcon& each : IconsDrawnForSizes())
                Write(each);
    }
    if (!m_folder.IsOpen())
        return {};
    if (!m_names.count(icon.cacheKey()))
        Write(icon);
    return m_names[icon.cacheKey()];
}

// The folder, fresh, in the first place that allows one; inside it the theme's folder
// "icons", which hosts that look for a program's own themes expect at the end of the
// path, and the theme in it, with a folder for each size.
bool IconTheme::Make()
{
    OwnFolder folder;
    for (const std::string& place : m_places)
        if ((folder = OwnFolder::MakeFresh(place, ProgramName() + "-icons-")).IsOpen())
            break;
    if (!folder.IsOpen())
        return false;
    // Held from the start, before anything is in it: a run that ends without removing it
    // leaves it to the next run to remove.
    m_hold = Hold(folder);
    OwnFolder theme = folder.Below("icons", OwnFolder::Make::Yes).Below("hicolor", OwnFolder::Make::Yes);
    bool made = theme.IsOpen();
    for (int size : kIconSizes)
        made = made && PicturesOfSize(theme, size, OwnFolder::Make::Yes).IsOpen();
    // Written last: a host that reads the description finds every folder it names.
    made = made && WriteNew(theme, "index.theme", IndexText());
    if (!made) {
        theme = OwnFolder();
        folder.Remove();
        if (m_hold >= 0)
            close(std::exchange(m_hold, -1));
        return false;
    }
    m_folder = std::move(folder);
    m_theme = std::move(theme);
    return true;
}

// The icon's pictures, one file a size; all of them or none.
bool IconTheme::Write(const QIcon& icon)
{
    QString& name = m_names[icon.cacheKey()];
    const QList<QImage> images = IconAtSizes(DrawingsOf(icon));
    if (images.size() != qsizetype(std::size(kIconSizes)))
        return false;
    // Named for the program and the process too: a host may keep pictures by their name
    // alone, from one run of the program to the next.
    const QString own = QStringLiteral("%1-%2-%3")
                            .arg(QString::fromStdString(ProgramName()))
                            .arg(QCoreApplication::applicationPid())
                            .arg(m_names.size());
    const std::string file = own.toStdString() + ".png";
    for (std::size_t i = 0; i < std::size(kIconSizes); ++i)
        if (!WriteNew(PicturesOfSize(m_theme, kIconSizes[i], OwnFolder::Make::No), file, PngOf(images[qsizetype(i)]))) {
            for (std::size_t j = 0; j < i; ++j)
                unlinkat(PicturesOfSize(m_theme, kIconSizes[j], OwnFolder::Make::No).Descriptor(), file.c_str(), 0);
            return false;
        }
    name = own;
    return true;
}

}  // namespace platform
