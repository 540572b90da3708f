"""Desktop colour schemes for the end-to-end suite, as KDE keeps them in
~/.config/kdeglobals, and the contrast of two colours as WCAG works it out.

Qt's own KDE theme (in Qt Gui, no plugin needed) reads the scheme's colours into the
desktop palette when XDG_CURRENT_DESKTOP=KDE and KDE_SESSION_VERSION=5 are set. The
schemes here are small ones of our own: Breeze Dark's colours for the groups the palette
takes, and a high-contrast scheme of white text on black grounds."""
import os

SCHEMES = {
    "Breeze Dark": {
        "Button": ("49,54,59", "252,252,252"),
        "Window": ("42,46,50", "252,252,252"),
        "View": ("27,30,32", "252,252,252"),
        "Selection": ("61,174,233", "252,252,252"),
        "Tooltip": ("49,54,59", "252,252,252"),
    },
    "high contrast": {
        "Button": ("0,0,0", "255,255,255"),
        "Window": ("0,0,0", "255,255,255"),
        "View": ("0,0,0", "255,255,255"),
        "Selection": ("255,255,0", "0,0,0"),
        "Tooltip": ("0,0,0", "255,255,255"),
    },
}
KDE_SESSION = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"}


def use_scheme(desktop, name):
    """Writes the scheme into the desktop's home; the environment that makes a program
    read it. No name: the default palette, and nothing is written."""
    if name is None:
        return {}
    config = desktop.env["XDG_CONFIG_HOME"]
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w") as f:
        for group, (back, text) in SCHEMES[name].items():
            f.write("[Colors:%s]\nBackgroundNormal=%s\nForegroundNormal=%s\n\n" % (group, back, text))
    return dict(KDE_SESSION)


def luminance(colour):
    def linear(channel):
        v = channel / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = colour
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)
