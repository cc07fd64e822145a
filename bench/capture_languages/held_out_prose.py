#!/usr/bin/env python3
"""Writes prose/held_out/<tag>.txt: sentences of the desktop's translated message catalogues,
prose unlike the manual pages the recognition was tuned on. Run once; the output is committed.
Usage: held_out_prose.py [--seed N]"""
import random, re, subprocess, sys
from pathlib import Path

DOMAINS = ["gtk30", "glib20", "gnome-settings-daemon", "PackageKit", "gettext-tools", "appstream",
           "gst-plugins-base-1.0", "gst-plugins-good-1.0", "gstreamer-1.0", "gnupg2", "apt", "dpkg",
           "WebKitGTK-4.1", "gtksourceview-4", "gcr", "gnome-keyring", "adduser", "avahi"]
LOCALES = {"en": None, "fr": "fr", "de": "de", "es": "es", "it": "it", "pt": "pt", "zh-Hans": "zh_CN"}
PER_LANGUAGE = 60
PER_PARAGRAPH = 3
FORBIDDEN = re.compile(r"[%_<>`{}\[\]\\|/@#$=*&~^]|--|\.\.|https?:|\s-\w|\t")

def messages(locale, domain):
    path = Path(f"/usr/share/locale/{locale}/LC_MESSAGES/{domain}.mo")
    if not path.exists():
        return []
    out = subprocess.run(["msgunfmt", "--no-wrap", str(path)], capture_output=True, text=True).stdout
    pairs = re.findall(r'^msgid "(.*)"\nmsgstr "(.*)"$', out, re.M)
    return [(i.replace('\\"', '"'), s.replace('\\"', '"')) for i, s in pairs if i and s]

def latin_sentence(text):
    words = text.split()
    return (6 <= len(words) <= 28 and text[0].isupper() and text.endswith(".")
            and not FORBIDDEN.search(text) and text.count(".") == 1 and '"' not in text
            and " ." not in text and " ," not in text
            and not any(w.isupper() and len(w) > 1 for w in words))

def han_sentence(text):
    return (10 <= len(text) <= 60 and text.endswith("。") and text.count("。") == 1
            and not FORBIDDEN.search(text) and not re.search(r"[A-Za-z0-9\"\s]", text))

def main():
    seed = int(sys.argv[sys.argv.index("--seed") + 1]) if "--seed" in sys.argv else 47
    folder = Path(__file__).resolve().parent / "prose" / "held_out"
    folder.mkdir(parents=True, exist_ok=True)
    for tag, locale in LOCALES.items():
        found = []
        for domain in DOMAINS:
            for msgid, msgstr in messages(locale or "fr", domain):
                text = msgid if locale is None else msgstr
                good = han_sentence(text) if tag == "zh-Hans" else latin_sentence(text)
                if good and text not in found and (locale is None or msgstr != msgid):
                    found.append(text)
        random.Random(seed).shuffle(found)
        chosen = found[:PER_LANGUAGE]
        joiner = "\u200b" if tag == "zh-Hans" else " "
        paragraphs = [joiner.join(chosen[i:i + PER_PARAGRAPH])
                      for i in range(0, len(chosen), PER_PARAGRAPH)]
        (folder / f"{tag}.txt").write_text("\n".join(paragraphs) + "\n", encoding="utf-8")
        print(f"{tag}: {len(chosen)} of {len(found)} sentences")

main()
