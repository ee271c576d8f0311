#!/usr/bin/env python3
"""Makes the page's samples: each WAV compressed as Ogg Opus, the WAV beside
it for a browser that cannot decode Opus, and their index.

    web-samples.py WAV_DIR OUT_DIR NAME...

NAME... is every sample in the order the programs first play them (the
page fetches them in that order). OUT_DIR gets name.opus and name.wav for
each, and index.json: {"order": [names], "samples": {name: {"opus", "wav",
"frames", "rate"}}}, the WAV's own frames and rate being the sample's
length whatever a decoder makes of the Opus file.

The same WAV makes the same bytes at every build: opusenc is given a fixed
stream serial, and the comments it writes of itself (the encoder and its
options) are taken out of the stream's tags, leaving the library's vendor
string, which the format requires.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import wave

# Mono speech and effects at 22.05 kHz: at this rate, in frames of 10 ms
# (the effects' sharp attacks smear over longer ones), the decoded sound is
# within a dB or two of the WAV's in every third-octave band (the browser
# tests measure it, samples.test.mjs).
bitrate_kbps = 64
frame_ms = 10
serial = 1


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= 0xFFFFFFFF
    return crc


def pages(stream):
    at = 0
    while at < len(stream):
        if stream[at:at + 4] != b"OggS":
            sys.exit("web-samples: not an Ogg stream")
        count = stream[at + 26]
        lacing = stream[at + 27:at + 27 + count]
        end = at + 27 + count + sum(lacing)
        yield stream[at:end]
        at = end


def page_with(page, packet):
    """`page`, holding one whole packet, holding `packet` instead."""
    lacing = bytes([255] * (len(packet) // 255) + [len(packet) % 255])
    header = bytearray(page[:27])
    header[22:26] = b"\0\0\0\0"
    header[26] = len(lacing)
    out = bytearray(header) + lacing + packet
    out[22:26] = struct.pack("<I", ogg_crc(out))
    return bytes(out)


def without_comments(stream):
    out = []
    for page in pages(stream):
        count = page[26]
        body = page[27 + count:]
        if body.startswith(b"OpusTags"):
            vendor_length = struct.unpack("<I", body[8:12])[0]
            vendor = body[12:12 + vendor_length]
            page = page_with(page, b"OpusTags" + struct.pack("<I", len(vendor)) + vendor + struct.pack("<I", 0))
        out.append(page)
    return b"".join(out)


def main(wav_dir, out_dir, names):
    os.makedirs(out_dir, exist_ok=True)
    index = {"order": names, "samples": {}}
    for name in names:
        wav = os.path.join(wav_dir, f"{name}.wav")
        with wave.open(wav) as w:
            frames, rate = w.getnframes(), w.getframerate()
        encoded = subprocess.run(
            ["opusenc", "--quiet", "--serial", str(serial), "--bitrate", str(bitrate_kbps),
             "--framesize", str(frame_ms), "--padding", "0", wav, "-"], check=True, stdout=subprocess.PIPE).stdout
        with open(os.path.join(out_dir, f"{name}.opus"), "wb") as f:
            f.write(without_comments(encoded))
        shutil.copyfile(wav, os.path.join(out_dir, f"{name}.wav"))
        index["samples"][name] = {"opus": f"{name}.opus", "wav": f"{name}.wav", "frames": frames, "rate": rate}
    missing = sorted(set(f[:-4] for f in os.listdir(wav_dir) if f.endswith(".wav")) - set(names))
    if missing:
        sys.exit(f"web-samples: no place in the order for {' '.join(missing)}")
    with open(os.path.join(out_dir, "index.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
