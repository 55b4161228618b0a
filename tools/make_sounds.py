#!/usr/bin/env python3
"""Makes the game's sounds as small mono Ogg Vorbis files in content/sounds/.

Radio voice lines are spoken by espeak-ng and roughened into a field-radio band with sox;
effects are shaped noise and tones from sox; the music clips are synthesised here note by note.
Needs espeak-ng and sox (with its Ogg format) only when run; the output is committed, so a build
needs neither. Run from anywhere: python3 tools/make_sounds.py [--only NAME...]
"""
import argparse
import array
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "sounds")
RATE = 22050    # Hz; voices and effects need no more on a phone speaker
QUALITY = "0"   # Vorbis quality: about 32 kbit/s for mono at this rate

# Voice lines: asset name -> (text, espeak voice, words per minute, pitch 0..99).
COMMANDER = ("en-us+m3", 150, 38)
SPOTTER = ("en+m1", 160, 52)
ENEMY = ("en+m7", 140, 30)
VOICES = {
    "voice_head_shot": ("Head shot!", SPOTTER),
    "voice_looser": ("You call that shooting? Loser.", COMMANDER),
    "voice_open_fire": ("Open fire!", COMMANDER),
    "voice_random_military": ("All units, hold your positions.", COMMANDER),
    "voice_request_air_support": ("Requesting air support, now!", SPOTTER),
    "voice_shoot_for_head": ("Aim for the head.", SPOTTER),
    "voice_try_again": ("Try again, soldier.", COMMANDER),
    "voice_try_some_time": ("Try some other time.", COMMANDER),
    "voice_under_heavy_fire": ("We are under heavy fire!", SPOTTER),
    "voice_you_are_notgood": ("You are not good enough.", COMMANDER),
    "voice_you_not_forjob": ("You are not fit for this job.", COMMANDER),
    "voice_spotted": ("They have spotted you!", SPOTTER),
    "voice_you_spotted_1": ("You are spotted! Move!", SPOTTER),
    "voice_random_1": ("Sniper, check your corners.", COMMANDER),
    "voice_random_2": ("Eyes on the rooftops.", SPOTTER),
    "voice_random_3": ("Command here. Keep scanning the street.", COMMANDER),
    "voice_random_4": ("Stay low. Breathe. Squeeze the trigger.", SPOTTER),
    "voice_random_5": ("Wind is calm. Good shooting weather.", SPOTTER),
    "voice_mans_left_0": ("Area clear.", SPOTTER),
    "voice_mans_left_1": ("One man left.", SPOTTER),
    "voice_mans_left_2": ("Two men left.", SPOTTER),
    "voice_mans_left_3": ("Three men left.", SPOTTER),
    "voice_mans_left_4": ("Four men left.", SPOTTER),
    "voice_mans_left_5": ("Five men left.", SPOTTER),
    "voice_dont_waste_1": ("Don't waste bullets!", COMMANDER),
    "voice_dont_waste_2": ("Make every shot count.", COMMANDER),
    "voice_dont_waste_3": ("Missed. Steady your aim.", SPOTTER),
    "voice_golden_1": ("Golden bullet!", SPOTTER),
    "voice_golden_2": ("Last one. Make it count.", SPOTTER),
    "voice_kill_them_all_1": ("Kill them all!", COMMANDER),
    "voice_kill_them_all_2": ("Take them down, sniper.", COMMANDER),
    "voice_mission_accom_1": ("Mission accomplished!", COMMANDER),
    "voice_mission_accom_2": ("Great work. Area secured.", COMMANDER),
    "voice_mission_fail_1": ("Mission failed.", COMMANDER),
    "voice_mission_fail_2": ("We lost this one. Fall back.", COMMANDER),
    "voice_wave_1": ("Enemy reinforcements incoming!", SPOTTER),
    "voice_wave_2": ("New wave approaching!", SPOTTER),
    "voice_enemy_die_1": ("Aaargh!", ENEMY),
    "voice_enemy_die_2": ("Ugh!", ENEMY),
    "voice_enemy_die_3": ("No-o!", ENEMY),
    "voice_request_air_strike": ("Air strike on the way.", COMMANDER),
    "voice_mission_accomplish": ("Mission accomplished. Return to base.", COMMANDER),
    "voice_player_killed": ("Man down! Man down!", SPOTTER),
}

# Effects: asset name -> sox arguments after "sox -n -r RATE -c 1 FILE" (an effects chain).
def _shot(length, cut, drive, tail):
    return ["synth", str(length), "brownnoise", "synth", str(length), "whitenoise", "mix",
            "lowpass", str(cut), "overdrive", str(drive), "fade", "q", "0.002", str(length), str(length - 0.01),
            "reverb", "30", "50", str(tail), "gain", "-n", "-1"]


def _hit(noise, cut, length, tone=None):
    chain = ["synth", str(length), noise]
    if tone:
        chain += ["synth", str(length), "sine", "mix", str(tone)]
    return chain + ["lowpass", str(cut), "fade", "q", "0.001", str(length), str(length * 0.9), "gain", "-n", "-2"]


def _boom(length, cut):
    return ["synth", str(length), "brownnoise", "lowpass", str(cut), "overdrive", "25", "fade", "l", "0.005",
            str(length), str(length * 0.92), "reverb", "60", "50", "100", "bass", "+8", "gain", "-n", "-1"]


EFFECTS = {
    # shots and reloads
    "sfx_shot_sniper": _shot(0.9, 2600, 30, 80),
    "sfx_shot_enemy_rifle": _shot(0.35, 1800, 18, 40),
    "sfx_shot_rocket": ["synth", "1.2", "pinknoise", "synth", "1.2", "sine", "mix", "200-80", "lowpass", "1500",
                        "fade", "q", "0.05", "1.2", "0.6", "gain", "-n", "-2"],
    "sfx_fire_sound": ["synth", "0.08", "brownnoise", "lowpass", "1500", "overdrive", "15", "fade", "q", "0.001", "0.08",
                       "0.06", "pad", "0", "0.04", "repeat", "5", "reverb", "40", "gain", "-n", "-3"],
    "sfx_reload_bolt": ["synth", "0.05", "whitenoise", "highpass", "1500", "pad", "0", "0.18", "synth", "0.05",
                        "square", "mix", "900", "pad", "0", "0.1", "repeat", "1", "gain", "-n", "-4"],
    "sfx_reload_clip": ["synth", "0.04", "whitenoise", "bandpass", "2400", "400h", "pad", "0.05", "0.3", "synth",
                        "0.06", "square", "mix", "500", "gain", "-n", "-4"],
    # hits by surface
    "sfx_hit_flesh": _hit("brownnoise", 700, 0.18),
    "sfx_hit_metal": _hit("whitenoise", 6000, 0.35, "2200"),
    "sfx_hit_wood": _hit("pinknoise", 1800, 0.16, "420"),
    "sfx_hit_concrete": _hit("whitenoise", 3500, 0.2),
    "sfx_hit_dirt": _hit("brownnoise", 1200, 0.22),
    # explosions
    "sfx_explosion_small": _boom(1.4, 900),
    "sfx_explosion_large": _boom(2.6, 600),
    "sfx_barrel_blast": _boom(1.8, 800),
    "sfx_heli_destroy": _boom(3.0, 700),
    "sfx_air_strike": ["synth", "3", "pinknoise", "synth", "3", "sine", "amod", "0.5", "lowpass", "1400",
                       "fade", "t", "1.8", "3", "0.4", "gain", "-n", "-3"],
    # clicks and interface
    "sfx_click": ["synth", "0.03", "square", "1400", "fade", "q", "0", "0.03", "0.025", "gain", "-n", "-6"],
    "sfx_click_soft": ["synth", "0.04", "sine", "900", "fade", "q", "0", "0.04", "0.035", "gain", "-n", "-8"],
    "sfx_button": ["synth", "0.09", "sine", "660-990", "fade", "q", "0.005", "0.09", "0.06", "gain", "-n", "-6"],
    "sfx_lock": ["synth", "0.12", "square", "180", "lowpass", "900", "fade", "q", "0", "0.12", "0.1", "gain", "-n", "-5"],
    "sfx_slider": ["synth", "0.02", "sine", "2200", "fade", "q", "0", "0.02", "0.018", "gain", "-n", "-10"],
    "sfx_zoom_click": ["synth", "0.05", "whitenoise", "bandpass", "3000", "600h", "fade", "q", "0", "0.05", "0.04",
                       "gain", "-n", "-6"],
    "sfx_zoom_in": ["synth", "0.3", "sawtooth", "300-900", "lowpass", "1800", "fade", "q", "0.02", "0.3", "0.1",
                    "gain", "-n", "-8"],
    "sfx_zoom_out": ["synth", "0.3", "sawtooth", "900-300", "lowpass", "1800", "fade", "q", "0.02", "0.3", "0.1",
                     "gain", "-n", "-8"],
    "sfx_pointer": ["synth", "0.12", "sine", "1320", "synth", "0.12", "sine", "mix", "1760", "fade", "q", "0.005",
                    "0.12", "0.08", "gain", "-n", "-6"],
}


# ---- music, synthesised note by note

def _freq(note):
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    return 440.0 * 2 ** ((names[note[:-1]] + 12 * (int(note[-1]) + 1) - 69) / 12)


class Track:
    def __init__(self, seconds):
        self.n = int(seconds * RATE)
        self.buf = array.array("f", bytes(4 * self.n))

    def tone(self, start, length, f, amp, kind="sine", attack=0.01, release=0.2):
        s0 = int(start * RATE)
        count = min(int((length + release) * RATE), self.n - s0)
        ph = 0.0
        step = f / RATE
        for i in range(count):
            t = i / RATE
            env = min(1.0, t / attack) if t < attack else (1.0 if t < length else max(0.0, 1 - (t - length) / release))
            if kind == "sine":
                v = math.sin(2 * math.pi * ph)
            elif kind == "saw":
                v = 2 * (ph - math.floor(ph + 0.5))
            elif kind == "square":
                v = 1.0 if (ph % 1) < 0.5 else -1.0
            else:  # pluck: decaying sine with a little second harmonic
                v = (math.sin(2 * math.pi * ph) + 0.3 * math.sin(4 * math.pi * ph)) * math.exp(-4 * t)
            self.buf[s0 + i] += amp * env * v
            ph += step

    def drum(self, start, amp, length=0.12, low=True, rng=random.Random(7)):
        s0 = int(start * RATE)
        count = min(int(length * RATE), self.n - s0)
        last = 0.0
        for i in range(count):
            t = i / RATE
            noise = rng.uniform(-1, 1)
            last = last + 0.08 * (noise - last) if low else noise
            body = math.sin(2 * math.pi * (60 if low else 180) * t) if low else 0
            self.buf[s0 + i] += amp * math.exp(-t * (25 if low else 40)) * (0.7 * body + last)

    def write(self, path):
        peak = max(1e-6, max(abs(x) for x in self.buf))
        pcm = array.array("h", (int(max(-1, min(1, x / peak * 0.8)) * 32767) for x in self.buf))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())


def music_play(path):
    # The mission: a tense minor ostinato at 96 bpm, bass and pulse, 20 s that loop.
    beat = 60 / 96
    t = Track(32 * beat)
    bass = ["A1", "A1", "F1", "G1"]
    arp = ["A3", "C4", "E4", "C4", "A3", "C4", "E4", "D4"]
    for bar in range(8):
        root = bass[bar % 4]
        t.tone(bar * 4 * beat, 3.6 * beat, _freq(root), 0.35, "saw", 0.02, 0.2)
        for k in range(8):
            t.tone(bar * 4 * beat + k * beat / 2, beat / 3, _freq(arp[(k + bar) % 8]), 0.12, "pluck", 0.003, 0.1)
        for k in range(4):
            t.drum(bar * 4 * beat + k * beat, 0.5 if k % 2 == 0 else 0.3, low=k % 2 == 0)
    t.write(path)


def music_menu(path):
    # Before the start, in the pause and the store: slow pads, 16 s.
    t = Track(16.5)
    chords = [["A2", "E3", "C4"], ["F2", "C3", "A3"], ["C3", "G3", "E4"], ["G2", "D3", "B3"]]
    for i, chord in enumerate(chords):
        for n in chord:
            t.tone(i * 4, 3.8, _freq(n), 0.15, "sine", 0.8, 0.6)
    t.write(path)


def music_result(path):
    # The result screen: a brighter, steady loop, 12 s.
    beat = 60 / 110
    t = Track(24 * beat)
    prog = [["C3", "E4", "G4"], ["A2", "C4", "E4"], ["F2", "A3", "C4"], ["G2", "B3", "D4"]]
    for bar in range(6):
        chord = prog[bar % 4]
        t.tone(bar * 4 * beat, 3.8 * beat, _freq(chord[0]), 0.3, "saw", 0.02, 0.2)
        for k in range(4):
            t.tone(bar * 4 * beat + k * beat, beat * 0.6, _freq(chord[1 + k % 2]), 0.14, "pluck", 0.003, 0.1)
            t.drum(bar * 4 * beat + k * beat, 0.25, low=k % 2 == 0)
    t.write(path)


def music_success(path):
    # Victory sting: a rising major arpeggio and a held chord.
    t = Track(3.2)
    for i, n in enumerate(["C4", "E4", "G4", "C5"]):
        t.tone(i * 0.15, 0.2, _freq(n), 0.3, "square", 0.005, 0.1)
    for n in ["C4", "E4", "G4", "C5"]:
        t.tone(0.65, 1.6, _freq(n), 0.18, "saw", 0.02, 0.8)
    t.write(path)


def music_fail(path):
    # Defeat sting: falling minor notes over a low drone.
    t = Track(3.4)
    for i, n in enumerate(["E4", "D#4", "D4", "C#4"]):
        t.tone(i * 0.4, 0.45, _freq(n), 0.3, "saw", 0.01, 0.2)
    t.tone(0, 3.0, _freq("A1"), 0.3, "sine", 0.2, 0.4)
    t.write(path)


MUSIC = {"music_play": music_play, "music_menu": music_menu, "music_result": music_result,
         "music_success": music_success, "music_fail": music_fail}


def run(cmd):
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"make_sounds: {' '.join(cmd)}\n{done.stderr}")


def encode(wav, name):
    # Mono, 22.05 kHz, low Vorbis quality; a short fade-free pad keeps clicks off the ends.
    run(["sox", wav, "-r", str(RATE), "-c", "1", "-C", QUALITY, os.path.join(OUT, name + ".ogg")])


def make_voice(tmp, name, text, voice):
    ident, wpm, pitch = voice
    raw = os.path.join(tmp, name + "_raw.wav")
    run(["espeak-ng", "-v", ident, "-s", str(wpm), "-p", str(pitch), "-w", raw, text])
    radio = os.path.join(tmp, name + ".wav")
    # A field radio: narrow band, a little drive, a squelch of static at each end.
    run(["sox", raw, "-r", str(RATE), "-c", "1", radio, "highpass", "320", "lowpass", "3200", "overdrive", "6",
         "compand", "0.01,0.2", "-60,-60,-30,-12,0,-6", "-3", "pad", "0.06", "0.08", "gain", "-n", "-1"])
    hiss = os.path.join(tmp, name + "_hiss.wav")
    length = float(subprocess.run(["soxi", "-D", radio], check=True, capture_output=True, text=True).stdout)
    run(["sox", "-n", "-r", str(RATE), "-c", "1", hiss, "synth", str(length), "whitenoise", "highpass", "1500",
         "gain", "-34"])
    mixed = os.path.join(tmp, name + "_mix.wav")
    run(["sox", "-m", "-v", "1", radio, "-v", "1", hiss, mixed, "gain", "-n", "-1"])
    encode(mixed, name)


def make_effect(tmp, name, chain):
    wav = os.path.join(tmp, name + ".wav")
    run(["sox", "-n", "-r", str(RATE), "-c", "1", wav] + chain)
    encode(wav, name)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--only", nargs="*", help="make only these assets")
    args = ap.parse_args()
    for tool in ("espeak-ng", "sox", "soxi"):
        if not shutil.which(tool):
            sys.exit(f"make_sounds: '{tool}' is needed (apt-get install espeak-ng sox libsox-fmt-all)")
    os.makedirs(OUT, exist_ok=True)
    wanted = set(args.only) if args.only else None
    with tempfile.TemporaryDirectory() as tmp:
        for name, (text, voice) in VOICES.items():
            if not wanted or name in wanted:
                make_voice(tmp, name, text, voice)
        for name, chain in EFFECTS.items():
            if not wanted or name in wanted:
                make_effect(tmp, name, chain)
        for name, fn in MUSIC.items():
            if not wanted or name in wanted:
                wav = os.path.join(tmp, name + ".wav")
                fn(wav)
                encode(wav, name)
    total = sum(os.path.getsize(os.path.join(OUT, f)) for f in os.listdir(OUT) if f.endswith(".ogg"))
    print(f"make_sounds: {len(VOICES) + len(EFFECTS) + len(MUSIC)} clips, {total / 1024:.0f} KiB of Ogg in {OUT}")


if __name__ == "__main__":
    main()
