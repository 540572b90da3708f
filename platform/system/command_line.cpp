#include "platform/system/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {
namespace {

// The toolkit's own options, in the forms it takes them out of the command line (Qt 6):
// one dash or two, the value as the next argument; only three also take "=value".
enum class Takes { Value, Flag, ValueOrEquals };
enum class When {
    Always,
    XcbSoFar,   // only while the platform named so far is X11's (-geometry, -title, -icon)
    XcbPlugin,  // only when X11's platform plugin runs: it takes these itself
};
struct ToolkitOption {
    std::string_view name;
    Takes takes;
    When when;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", Takes::Value, When::Always},        {"platformpluginpath", Takes::Value, When::Always},
    {"platformtheme", Takes::Value, When::Always},   {"plugin", Takes::Value, When::Always},
    {"qwindowgeometry", Takes::Value, When::Always}, {"qwindowtitle", Takes::Value, When::Always},
    {"qwindowicon", Takes::Value, When::Always},     {"session", Takes::Value, When::Always},
    {"style", Takes::ValueOrEquals, When::Always},   {"stylesheet", Takes::ValueOrEquals, When::Always},
    {"qmljsdebugger", Takes::ValueOrEquals, When::Always},
    {"reverse", Takes::Flag, When::Always},          {"testability", Takes::Flag, When::Always},
    {"widgetcount", Takes::Flag, When::Always},      {"qdevel", Takes::Flag, When::Always},
    {"qdebug", Takes::Flag, When::Always},
    {"geometry", Takes::Value, When::XcbSoFar},      {"title", Takes::Value, When::XcbSoFar},
    {"icon", Takes::Value, When::XcbSoFar},
    {"display", Takes::Value, When::XcbPlugin},      {"name", Takes::Value, When::XcbPlugin},
    {"visual", Takes::Value, When::XcbPlugin},       {"nograb", Takes::Flag, When::XcbPlugin},
    {"dograb", Takes::Flag, When::XcbPlugin},
};

// How long a display may take to answer before it counts as none.
constexpr std::chrono::seconds kDisplayPatience{5};

const ToolkitOption* FindOption(std::string_view name)
{
    for (const ToolkitOption& option : kToolkitOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

std::string VersionText(const ProgramIdentity& identity)
{
    char minor[8];
    std::snprintf(minor, sizeof minor, "%02d", identity.versionMinor);
    return identity.name + " " + std::to_string(identity.versionMajor) + "." + minor;
}

void PrintUsage(std::FILE* to, const ProgramIdentity& identity)
{
    std::fprintf(to,
                 "Usage: %s [--help] [--version] [-display NAME] [-platform NAME]\n"
                 "%s%s"
                 "  --help          show this text and exit\n"
                 "  --version       show the version and exit\n"
                 "  -display NAME   the X display to show the window on (default: $DISPLAY)\n"
                 "  -platform NAME  the toolkit's platform plugin (default: xcb)\n"
                 "The other options of the Qt toolkit are accepted as well, in its own forms.\n",
                 identity.name.c_str(), identity.summary.c_str(), identity.summary.empty() ? "" : "\n");
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platform plugin's name without its options ("xcb:nograb" is "xcb").
std::string PluginName(const std::string& option)
{
    return option.substr(0, option.find(':'));
}

// Text from the command line or the environment as the terminal may show it: control
// characters, and bytes that are no UTF-8, written as \xHH, a backslash as two.
std::string Printable(const std::string& text)
{
    std::string out;
    auto escape = [&out](unsigned char byte) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                escape(byte);
            else
                out += char(byte);
            ++i;
            continue;
        }
        // The length of a well-formed sequence, and its code point.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        char32_t point = length == 4 ? byte & 0x07 : length == 3 ? byte & 0x0F : byte & 0x1F;
        bool wellFormed = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        const std::size_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        wellFormed = wellFormed && point >= least[length] && point <= 0x10FFFF && !(point >= 0xD800 && point <= 0xDFFF);
        // The second row of control characters, U+0080 to U+009F, steers terminals too.
        if (wellFormed && point >= 0xA0) {
            out.append(text, i, length);
            i += length;
        } else {
            for (std::size_t k = 0; k < (wellFormed ? length : 1); ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            i += wellFormed ? length : 1;
        }
    }
    return out;
}

// The names of the platform plugins the toolkit has, as it finds them: in the
// "platforms" folder of each of its library paths, and in the folder named for them.
QStringList PlatformPlugins(const std::string& pluginFolder)
{
    QStringList folders;
    for (const QString& path : QCoreApplication::libraryPaths())
        folders << path + QStringLiteral("/platforms");
    if (!pluginFolder.empty())
        folders << QString::fromStdString(pluginFolder);
    QStringList names;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            const QJsonObject meta = QPluginLoader(dir.filePath(file)).metaData();
            if (!meta.value(QStringLiteral("IID")).toString().startsWith(
                    QLatin1String("org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface")))
                continue;
            for (const auto& key : meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray())
                if (!names.contains(key.toString(), Qt::CaseInsensitive))
                    names << key.toString();
        }
    }
    return names;
}

enum class DisplayAnswer { Open, Refused, Silent };

// A display that takes the connection but never answers would hold the start for ever:
// the attempt runs on a thread of its own, and is given up after a while.
DisplayAnswer TryDisplay(const std::string& display)
{
    struct Attempt {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<bool> open;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, display] {
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const bool open = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        const std::lock_guard lock(attempt->mutex);
        attempt->open = open;
        attempt->done.notify_one();
    }).detach();
    std::unique_lock lock(attempt->mutex);
    if (!attempt->done.wait_for(lock, kDisplayPatience, [&] { return attempt->open.has_value(); }))
        return DisplayAnswer::Silent;
    return *attempt->open ? DisplayAnswer::Open : DisplayAnswer::Refused;
}

int Refuse(const ProgramIdentity& identity, const std::string& why)
{
    std::fprintf(stderr, "%s: %s\n", identity.name.c_str(), why.c_str());
    PrintUsage(stderr, identity);
    return 2;
}

// What the command line asks for.
struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> platform, display;
    std::string pluginFolder = Env("QT_QPA_PLATFORM_PLUGIN_PATH");
    const char* forX11 = nullptr;  // the first option that only X11's plugin takes
};

// Reads the options as the toolkit does; the reason when one is not of its forms.
std::optional<std::string> ReadOptions(int argc, char** argv, Options& options)
{
    // The platform as the toolkit knows it while it reads the options: the environment's,
    // or X11's, which the program chooses whenever it is not told otherwise.
    std::string platformSoFar = Env("QT_QPA_PLATFORM").empty() ? "xcb" : Env("QT_QPA_PLATFORM");
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        const std::string unknown = "unknown option '" + Printable(argv[i]) + "'";
        std::string_view name = arg;
        if (name.starts_with("--"))
            name.remove_prefix(1);
        if (!name.starts_with("-"))
            return unknown;
        name.remove_prefix(1);
        std::optional<std::string> value;
        const ToolkitOption* option = FindOption(name);
        if (const std::size_t eq = name.find('='); !option && eq != std::string_view::npos) {
            option = FindOption(name.substr(0, eq));
            if (!option || option->takes != Takes::ValueOrEquals)
                return unknown;
            value = std::string(name.substr(eq + 1));
        }
        if (!option || (option->when == When::XcbSoFar && !platformSoFar.starts_with("xcb")))
            return unknown;
        if (option->when == When::XcbPlugin && !options.forX11)
            options.forX11 = argv[i];
        if (option->takes != Takes::Flag && !value) {
            if (i + 1 >= argc)
                return "option '" + Printable(argv[i]) + "' needs a value";
            value = argv[++i];
        }
        if (option->name == "platform") {
            options.platform = value;
            platformSoFar = *value;
        } else if (option->name == "display") {
            options.display = value;
        } else if (option->name == "platformpluginpath") {
            options.pluginFolder = *value;
        }
    }
    return std::nullopt;
}

// The platform plugin the toolkit will start: the first of those named (a list may name
// several, ";" between them) that it has. Nothing, having said so, when it has none.
std::optional<std::string> NamedPlatform(const ProgramIdentity& identity, const std::string& requested,
                                         const std::string& pluginFolder)
{
    const QStringList plugins = PlatformPlugins(pluginFolder);
    std::string named;
    for (const QString& candidate : QString::fromStdString(requested).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const std::string plugin = PluginName(candidate.toStdString());
        if (plugins.contains(QString::fromStdString(plugin), Qt::CaseInsensitive))
            return plugin;
        named += (named.empty() ? "\"" : ", \"") + Printable(plugin) + "\"";
    }
    std::fprintf(stderr, "%s: the toolkit has no platform plugin %s (it has: %s)\n", identity.name.c_str(),
                 named.empty() ? "\"\"" : named.c_str(), Printable(plugins.join(", ").toStdString()).c_str());
    return std::nullopt;
}

// The toolkit ends with an abort when it finds no display, and waits for ever for one
// that does not answer; the program says it plainly instead.
int AnswerDisplay(const ProgramIdentity& identity, const std::string& display)
{
    if (display.empty()) {
        std::fprintf(stderr,
                     "%s: no display: run it on an X11 desktop or with XWayland, or give one with DISPLAY or -display\n",
                     identity.name.c_str());
        return 1;
    }
    const DisplayAnswer answer = TryDisplay(display);
    if (answer == DisplayAnswer::Open)
        return -1;
    std::fprintf(stderr, "%s: cannot open the display \"%s\"%s\n", identity.name.c_str(), Printable(display).c_str(),
                 answer == DisplayAnswer::Silent ? ": it does not answer" : "");
    return 1;
}

}  // namespace

int AnswerCommandLine(int argc, char** argv, const ProgramIdentity& identity)
{
    Options options;
    if (const std::optional<std::string> refusal = ReadOptions(argc, argv, options))
        return Refuse(identity, *refusal);
    if (options.help) {
        PrintUsage(stdout, identity);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionText(identity).c_str());
        return 0;
    }
    // When no platform is named, the program takes X11's, on a Wayland desktop too.
    const std::string requested = options.platform ? *options.platform : Env("QT_QPA_PLATFORM");
    const std::string display = options.display ? *options.display : Env("DISPLAY");
    std::string platform = "xcb";
    if (!requested.empty()) {
        const std::optional<std::string> named = NamedPlatform(identity, requested, options.pluginFolder);
        if (!named)
            return 1;
        platform = *named;
    }
    const bool onX11 = QString::fromStdString(platform).compare(QLatin1String("xcb"), Qt::CaseInsensitive) == 0;
    if (options.forX11 && !onX11)
        return Refuse(identity, "unknown option '" + Printable(options.forX11) + "'");
    // Another platform (offscreen, for one) opens what it needs itself.
    return onX11 ? AnswerDisplay(identity, display) : -1;
}

}  // namespace platform
