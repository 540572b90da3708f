/*
 * Settles, before any window exists, whether the program should end at once or go on to its
 * windows. One pass over the arguments refuses what it doesn't know and remembers what the rest
 * asked for; help and version are answered after it, and the display is tried last. Status 0 means
 * an answer was printed, 2 a misused command line, 1 no usable display, and -1 that start-up
 * continues. The arguments are only read, so the toolkit still finds its own options in them.
 */
#include "platform/command_line.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {
namespace {

// The toolkit's options, which it takes out of the command line itself.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "display", "geometry",
    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
    "name", "title", "visual", "qmljsdebugger",
};
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

template <std::size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name)
{
    for (std::string_view n : names)
        if (n == name)
            return true;
    return false;
}

std::string VersionText(const ProgramIdentity& identity)
{
    // Two digits at least, so major 1 and minor 5 give "1.05"; snprintf cuts anything longer than
    // seven characters.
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
                 "The other options of the Qt toolkit are accepted as well.\n",
                 identity.name.c_str(), identity.summary.c_str(), identity.summary.empty() ? "" : "\n");
}

std::string Env(const char* name)
{
    // An unset variable and an empty one look the same to the callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platform plugin's name without its options ("xcb:nograb" is "xcb").
std::string PluginName(const std::string& option)
{
    // Without a colon find gives npos, and substr then returns the whole text.
    return option.substr(0, option.find(':'));
}

}  // namespace

int AnswerCommandLine(int argc, char** argv, const ProgramIdentity& identity)
{
    bool help = false;
    bool version = false;
    bool platformGiven = false, displayGiven = false;
    std::string platform, display;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only noted here, so an unknown option later on the line still ends with status 2 instead
        // of the help.
        if (arg == "--help" || arg == "-h") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        // The toolkit takes its options with one dash or two, and a value after a space
        // or an equals sign.
        std::string_view name = arg;
        // "-style" and "--style" both become "style". A bare word or a lone "-" leaves the name
        // empty, which matches no table and is refused below.
        if (name.size() > 1 && name[0] == '-')
            name.remove_prefix(name.size() > 2 && name[1] == '-' ? 2 : 1);
        else
            name = {};
        std::string value;
        bool hasValue = false;
        // Split at the first equals sign only: "-display=:1" gives "display" and ":1", and a value
        // may itself hold "=".
        if (const std::size_t eq = name.find('='); eq != std::string_view::npos) {
            value = std::string(name.substr(eq + 1));
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (!name.empty() && Contains(kToolkitOptionsWithValue, name)) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "%s: option '%s' needs a value\n", identity.name.c_str(), argv[i]);
                    PrintUsage(stderr, identity);
                    return 2;
                }
                // The next argument is consumed whatever it looks like: in "-style --help" the
                // style is "--help" and no help is shown.
                value = argv[++i];
            }
            if (name == "platform") {
                platformGiven = true;
                platform = value;
            } else if (name == "display") {
                displayGiven = true;
                display = value;
            }
            continue;
        }
        // A flag written with a value, such as "-sync=1", isn't accepted and falls through to the
        // refusal.
        if (!name.empty() && !hasValue && Contains(kToolkitFlags, name))
            continue;
        std::fprintf(stderr, "%s: unknown option '%s'\n", identity.name.c_str(), argv[i]);
        PrintUsage(stderr, identity);
        return 2;
    }
    // Answered ahead of the display check, so both texts can be had without a desktop; help wins
    // when both are asked for.
    if (help) {
        PrintUsage(stdout, identity);
        return 0;
    }
    if (version) {
        std::printf("%s\n", VersionText(identity).c_str());
        return 0;
    }

    // The toolkit ends with an abort when it finds no display; say it plainly instead.
    // Any other platform than X11 (offscreen, Wayland) is the toolkit's to check.
    if (!platformGiven)
        platform = Env("QT_QPA_PLATFORM");
    if (!platform.empty() && PluginName(platform) != "xcb")
        return -1;
    if (!displayGiven)
        display = Env("DISPLAY");
    // With no platform named and no X display, a Wayland session is left to the toolkit.
    if (platform.empty() && display.empty() && !Env("WAYLAND_DISPLAY").empty())
        return -1;
    if (display.empty()) {
        std::fprintf(stderr, "%s: no display: run it on an X11 desktop, or give one with DISPLAY or -display\n",
                     identity.name.c_str());
        return 1;
    }
    // xcb_connect returns a connection object even when it fails, so the error is read first and
    // the object is released either way.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!open) {
        std::fprintf(stderr, "%s: cannot open the display \"%s\"\n", identity.name.c_str(), display.c_str());
        return 1;
    }
    return -1;
}

}  // namespace platform
