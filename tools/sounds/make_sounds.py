#!/usr/bin/env python3
"""Synthesises the nine cue sounds of the guided training player.

    tools/sounds/make_sounds.py [OUT_DIR]        (default: assets/sounds)
    tools/sounds/make_sounds.py --picture DIR    also draws each file's waveform and
                                                 spectrogram as a PNG into DIR

Every sound is computed from sines and a fixed-seed noise source, so running the script
again writes the same bytes. The files are 16-bit PCM, mono, 44.1 kHz: the format the
player's sound effects load on every platform. Peaks stay at -3 dBFS; every note has a
short attack and release so nothing clicks when it starts or stops.
"""

import math
import os
import struct
import sys
import wave
import zlib

RATE = 44100
PEAK = 0.708  # -3 dBFS


class Noise:
    """A small linear congruential generator: the same values on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (1664525 * self.state + 1013904223) & 0xFFFFFFFF
        return self.state / 0x80000000 - 1.0


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def envelope(i, n, attack, release):
    a = int(attack * RATE)
    r = int(release * RATE)
    g = 1.0
    if a > 0 and i < a:
        g = i / a
    if r > 0 and i > n - r:
        g = min(g, max(0.0, (n - i) / r))
    return g


def tone(freq, seconds, partials=((1.0, 1.0),), decay=0.0, attack=0.004, release=0.02, vibrato=(0.0, 0.0)):
    """A note made of (ratio, amplitude) partials, with an exponential decay per second."""
    n = int(round(seconds * RATE))
    out = []
    phases = [0.0] * len(partials)
    depth, rate = vibrato
    for i in range(n):
        t = i / RATE
        wobble = 1.0 + depth * math.sin(2 * math.pi * rate * t)
        v = 0.0
        for k, (ratio, amp) in enumerate(partials):
            phases[k] += 2 * math.pi * freq * ratio * wobble / RATE
            v += amp * math.sin(phases[k])
        if decay > 0:
            v *= math.exp(-decay * t)
        out.append(v * envelope(i, n, attack, release))
    return out


def mix(base, other, at_seconds, gain=1.0):
    start = int(round(at_seconds * RATE))
    need = start + len(other)
    if len(base) < need:
        base.extend([0.0] * (need - len(base)))
    for i, v in enumerate(other):
        base[start + i] += gain * v
    return base


def normalized(samples, peak=PEAK):
    top = max(abs(v) for v in samples) or 1.0
    return [v * peak / top for v in samples]


def note(name):
    """Equal-tempered frequency of a note name such as "C5" or "G4"."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}[name[0]]
    octave = int(name[1:])
    return 440.0 * 2 ** ((steps + 12 * (octave - 4)) / 12)


# The sounds ------------------------------------------------------------------

def tick_soft():
    # A short wooden click: a quickly dying high sine.
    return normalized(tone(1800, 0.045, ((1.0, 1.0), (2.0, 0.25)), decay=90, attack=0.001, release=0.01), 0.45)


def tick_strong():
    # A firmer, lower and longer tick that stands out from the soft one.
    return normalized(tone(1200, 0.09, ((1.0, 1.0), (2.0, 0.4), (3.0, 0.15)), decay=40, attack=0.001, release=0.015))


def rest():
    # Two falling notes: the effort stops.
    out = tone(note("E5"), 0.26, ((1.0, 1.0), (2.0, 0.3)), decay=4, release=0.05)
    mix(out, tone(note("C5"), 0.34, ((1.0, 1.0), (2.0, 0.3)), decay=4, release=0.08), 0.24)
    return normalized(out)


def start_beep():
    # A plain electronic beep: odd harmonics of a square-ish wave.
    return normalized(tone(880, 0.35, ((1.0, 1.0), (3.0, 0.3), (5.0, 0.12)), attack=0.005, release=0.03))


def start_whistle():
    # A referee's whistle: a high tone warbling fast, with a breath of noise.
    body = tone(2900, 0.7, ((1.0, 1.0), (2.0, 0.15)), attack=0.02, release=0.06, vibrato=(0.035, 28))
    noise = Noise(0x5EED)
    n = len(body)
    breath = [0.06 * noise.next() * envelope(i, n, 0.02, 0.06) for i in range(n)]
    return normalized([a + b for a, b in zip(body, breath)])


def start_bell():
    # A struck bell: inharmonic partials, the upper ones dying first.
    out = []
    for ratio, amp, decay in ((1.0, 1.0, 2.2), (2.0, 0.5, 3.0), (2.76, 0.45, 4.0), (5.4, 0.25, 6.0), (8.93, 0.12, 9.0)):
        mix(out, tone(note("A5") * ratio, 1.3, ((1.0, amp),), decay=decay, attack=0.002, release=0.1), 0.0)
    return normalized(out)


def done_arpeggio():
    # Three rising notes, the last one held.
    out = []
    for k, (name, length) in enumerate((("C5", 0.2), ("E5", 0.2), ("G5", 0.55))):
        mix(out, tone(note(name), length + 0.1, ((1.0, 1.0), (2.0, 0.25), (3.0, 0.1)), decay=2.5, release=0.08),
            k * 0.18)
    return normalized(out)


def done_confetti():
    # A shower of short bright notes of a major chord, scattered in time, over a soft pop.
    noise = Noise(0xC0FFEE)
    pop_len = int(0.05 * RATE)
    out = [0.5 * noise.next() * math.exp(-60 * i / RATE) * envelope(i, pop_len, 0.002, 0.005) for i in range(pop_len)]
    chord = [note(n) for n in ("C6", "E6", "G6", "C7", "E7")]
    for k in range(18):
        at = 0.03 + 0.9 * (noise.next() + 1.0) / 2.0
        freq = chord[int((noise.next() + 1.0) / 2.0 * len(chord)) % len(chord)]
        mix(out, tone(freq, 0.12, ((1.0, 1.0), (2.0, 0.2)), decay=25, attack=0.001, release=0.02), at, 0.5)
    return normalized(out + silence(0.05))


def done_fanfare():
    # A short brass call: G4 G4 G4 C5 ... E5, then a held G5, with many harmonics.
    brass = ((1.0, 1.0), (2.0, 0.7), (3.0, 0.5), (4.0, 0.3), (5.0, 0.18), (6.0, 0.1))
    out = []
    at = 0.0
    for name, length in (("G4", 0.12), ("G4", 0.12), ("G4", 0.12), ("C5", 0.3), ("E5", 0.18), ("G5", 0.7)):
        mix(out, tone(note(name), length, brass, attack=0.012, release=0.04, vibrato=(0.004, 5.5)), at)
        at += length + 0.02
    return normalized(out)


SOUNDS = {
    "tick_soft.wav": tick_soft,
    "tick_strong.wav": tick_strong,
    "rest.wav": rest,
    "start_beep.wav": start_beep,
    "start_whistle.wav": start_whistle,
    "start_bell.wav": start_bell,
    "done_arpeggio.wav": done_arpeggio,
    "done_confetti.wav": done_confetti,
    "done_fanfare.wav": done_fanfare,
}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.setcomptype("NONE", "not compressed")
        f.writeframes(frames)


# Pictures to look at the sounds with ---------------------------------------------

def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def picture(path, samples):
    """The waveform on top, a spectrogram (0 to 8 kHz, log magnitude) below."""
    width, wave_h, gram_h = 600, 120, 160
    n = len(samples)
    columns = []
    for x in range(width):
        part = samples[x * n // width:max(x * n // width + 1, (x + 1) * n // width)]
        columns.append((min(part), max(part)))
    bins = 80
    frame = 1024
    spectrum = []
    for x in range(width):
        centre = x * n // width
        start = max(0, min(n - frame, centre - frame // 2))
        seg = samples[start:start + frame]
        if len(seg) < frame:
            seg = seg + [0.0] * (frame - len(seg))
        window = [seg[i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / (frame - 1))) for i in range(frame)]
        col = []
        for b in range(bins):
            freq = (b + 0.5) * 8000.0 / bins
            w = 2 * math.pi * freq / RATE
            coeff = 2 * math.cos(w)
            s1 = s2 = 0.0
            for v in window[::2]:  # every other sample: plenty below 8 kHz for a picture
                s0 = v + coeff * s1 - s2
                s2, s1 = s1, s0
            power = s1 * s1 + s2 * s2 - coeff * s1 * s2
            col.append(max(0.0, min(1.0, (10 * math.log10(power + 1e-9) + 20) / 60)))
        spectrum.append(col)

    def pixel(x, y):
        if y < wave_h:
            lo, hi = columns[x]
            mid = wave_h / 2
            top = mid - hi * mid / PEAK * 0.95
            bottom = mid - lo * mid / PEAK * 0.95
            return (30, 120, 220) if top <= y <= bottom or abs(y - mid) < 0.5 else (255, 255, 255)
        level = spectrum[x][bins - 1 - (y - wave_h) * bins // gram_h]
        return (int(255 * level), int(255 * level * level), int(80 * (1 - level)))

    write_png(path, width, wave_h + gram_h, pixel)


def main(argv):
    pictures = None
    if "--picture" in argv:
        i = argv.index("--picture")
        pictures = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    if pictures:
        os.makedirs(pictures, exist_ok=True)
    for name, make in SOUNDS.items():
        samples = make()
        write_wav(os.path.join(out_dir, name), samples)
        if pictures:
            picture(os.path.join(pictures, name.replace(".wav", ".png")), samples)
        print("%-18s %6.3f s" % (name, len(samples) / RATE))


if __name__ == "__main__":
    main(sys.argv)
