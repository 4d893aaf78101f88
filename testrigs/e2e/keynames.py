"""The keys of a case (`keys`, `late_keys`) as the words the BIOS keeps for
them: scan code above character code, as KEYS.COM and LATEKEY.COM take them.

A character stands for its own key on a US keyboard ("y", "Y", " ", "1");
a name in angle brackets for any other key, in any case: <Enter>, <Esc>,
<Tab>, <Shift-Tab>, <BS>, <Space>, <F1>...<F12>, <Up>, <Down>, <Left>,
<Right>, <Home>, <End>, <PgUp>, <PgDn>, <Ins>, <Del>, <Ctrl-A>...<Ctrl-Z>
(<Ctrl-C> is character 03h, scan code 2Eh), <Alt-A>...<Alt-Z>, <Less> for
"<" itself, and <0xSSCC> for any raw word.

The keys a case's `steps` hold down and let go (`press`, `release`) are
named the same way, as QEMU's key codes: <Shift> (the left one), <RShift>,
<Ctrl>, <Alt>, <CapsLock>, <NumLock>, <ScrollLock> (SeaBIOS keeps no
Insert state: SHIFTS.COM sets that bit). The keys they type (`keys`) are a
lower-case letter or digit, or <Esc>, <Enter>, <Space>, <Tab>, <BS>,
<F1>...<F12>, <Up>, <Down>, <Left>, <Right>.
"""
import re

_HELD = {"shift": "shift", "rshift": "shift_r", "ctrl": "ctrl", "alt": "alt", "capslock": "caps_lock",
         "numlock": "num_lock", "scrolllock": "scroll_lock"}

_ROWS = [  # scan code of the row's first key, then the keys, unshifted and shifted
    (0x02, "1234567890-=", "!@#$%^&*()_+"),
    (0x10, "qwertyuiop[]", "QWERTYUIOP{}"),
    (0x1E, "asdfghjkl;'`", 'ASDFGHJKL:"~'),
    (0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"),
]
_SCAN = {" ": 0x39}
for first, plain, shifted in _ROWS:
    for offset, (a, b) in enumerate(zip(plain, shifted)):
        _SCAN[a] = _SCAN[b] = first + offset

_NAMED = {
    "enter": 0x1C0D, "esc": 0x011B, "tab": 0x0F09, "shift-tab": 0x0F00, "bs": 0x0E08, "space": 0x3920,
    "up": 0x4800, "down": 0x5000, "left": 0x4B00, "right": 0x4D00, "home": 0x4700, "end": 0x4F00,
    "pgup": 0x4900, "pgdn": 0x5100, "ins": 0x5200, "del": 0x5300, "less": 0x333C,
    "f11": 0x8500, "f12": 0x8600,
}
_NAMED.update({f"f{n}": (0x3A + n) << 8 for n in range(1, 11)})
for letter in "abcdefghijklmnopqrstuvwxyz":
    _NAMED[f"ctrl-{letter}"] = _SCAN[letter] << 8 | (ord(letter) - ord("a") + 1)
    _NAMED[f"alt-{letter}"] = _SCAN[letter] << 8


def key_words(text):
    """The words for a key string; ValueError names what is not a key."""
    words, at = [], 0
    while at < len(text):
        if text[at] == "<":
            end = text.find(">", at)
            name = text[at + 1:end].lower() if end > at else ""
            raw = re.fullmatch(r"0x([0-9a-f]{4})", name)
            if raw:
                words.append(int(raw[1], 16))
            elif name in _NAMED:
                words.append(_NAMED[name])
            else:
                raise ValueError(f"no key named {text[at:end + 1] if end > at else text[at:]!r} (a '<' is <Less>)")
            at = end + 1
            continue
        if text[at] not in _SCAN:
            raise ValueError(f"no key for {text[at]!r}; name it in angle brackets")
        words.append(_SCAN[text[at]] << 8 | ord(text[at]))
        at += 1
    return words


def command_tail(words):
    return " ".join(f"{word:04X}" for word in words)


_TYPED = {"esc": "esc", "enter": "ret", "space": "spc", "tab": "tab", "bs": "backspace",
          "up": "up", "down": "down", "left": "left", "right": "right",
          "pgup": "pgup", "pgdn": "pgdn", "home": "home", "end": "end"}
_TYPED.update({f"f{n}": f"f{n}" for n in range(1, 13)})


def typed_keys(text):
    """QEMU's key codes for a string of keys to type, "<Esc>" or "y";
    ValueError names what is not such a key."""
    codes = []
    for name, char in re.findall(r"<([^<>]*)>|(.)", text):
        if char:
            if not re.fullmatch(r"[a-z0-9]", char):
                raise ValueError(f"no key to type for {char!r}: a lower-case letter, a digit or a name like <Esc>")
            codes.append(char)
        elif name.lower() in _TYPED:
            codes.append(_TYPED[name.lower()])
        else:
            raise ValueError(f"no key to type named <{name}>")
    return codes


def held_keys(text):
    """QEMU's key codes for a string of keys to hold, "<Shift><Ctrl>";
    ValueError names what is not such a key."""
    names = re.findall(r"<([^<>]*)>", text)
    if not names or "".join(f"<{name}>" for name in names) != text:
        raise ValueError(f"{text!r} is not a run of keys in angle brackets, like <Shift><Ctrl>")
    unknown = [name for name in names if name.lower() not in _HELD]
    if unknown:
        raise ValueError(f"no key to hold named <{unknown[0]}>; there are " + ", ".join(f"<{n}>" for n in
                         ("Shift", "RShift", "Ctrl", "Alt", "CapsLock", "NumLock", "ScrollLock")))
    return [_HELD[name.lower()] for name in names]
