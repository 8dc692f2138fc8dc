#!/usr/bin/python3
"""Which input each 0.5 s output window plays, for Reverse, Stutter and Repeat renders (120 bpm, 1/4, 48 kHz).

usage: modes_check.py INPUT.wav LAG MODE RENDER.wav [MODE RENDER.wav ...]
LAG: samples the render lags the timeline (0 for an export; the real-time capture's lag from the kit).
Window k of the output should play input window k-1: reversed (Reverse), its last 1/16 over and over
(Stutter) or as it was (Repeat). Prints one line per window and a VERDICT line per render."""
import subprocess, sys
import numpy as np

W, S = 24000, 6000  # the window (1/4) and Stutter's slice (1/16)


def read(path):
    """Any sound file sox reads, as float samples by channel (the kit's renders are 32-bit float)."""
    ch = int(subprocess.run(["soxi", "-c", path], capture_output=True, text=True, check=True).stdout)
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, "<f4").reshape(-1, ch).astype(np.float64)


def expected(mode, x, j):
    """What window k plays when it plays input window j."""
    if j < 0 or (j + 1) * W > len(x):
        return None
    src = x[j * W:(j + 1) * W]
    if mode == "reverse":
        return src[::-1]
    if mode == "stutter":
        return np.tile(src[-S:], W // S)
    return src.copy()


def mask(mode):
    """The samples of a window compared: clear of the fades at the window's edges (and at Stutter's slice edges,
    which fade over up to 28 ms)."""
    j = np.arange(W)
    keep = (j >= W // 20) & (j < W - W // 20)
    if mode == "stutter":
        keep &= (j % S >= 1500) & (j % S < S - 1500)
    return keep


def best(out, ref, keep):
    """Best correlation of out with ref over shifts of -32..+32 samples, on the kept samples."""
    ref = np.pad(ref, 32)
    a = out[keep]
    top, shift = -2.0, 0
    for d in range(-32, 33):
        b = ref[32 + d:32 + d + W][keep]
        den = np.sqrt((a * a).sum() * (b * b).sum())
        r = float((a * b).sum() / den) if den > 0 else 0.0
        if r > top:
            top, shift = r, d
    return top, shift


def main():
    x = read(sys.argv[1])[:, 1]  # R: pink noise
    lag = int(sys.argv[2])
    args = sys.argv[3:]
    for mode, path in zip(args[0::2], args[1::2]):
        y = read(path)[:, 1][lag:]
        right, late, other, shifts = [], [], [], set()
        print(f"== {mode}: {path}")
        for k in range(1, min(len(y), len(x)) // W):
            out = y[k * W:(k + 1) * W]
            if len(out) < W or np.abs(out).max() < 1e-4:
                continue
            e1, e2 = expected(mode, x, k - 1), expected(mode, x, k - 2)
            r1, d1 = best(out, e1, mask(mode)) if e1 is not None else (0.0, 0)
            r2, _ = best(out, e2, mask(mode)) if e2 is not None else (0.0, 0)
            print(f"  window {k:2d}: plays window k-1 r={r1:+.4f} (shift {d1:+d}) | k-2 r={r2:+.4f}")
            (right if r1 > 0.99 else late if r2 > 0.99 else other).append(k)
            if r1 > 0.99:
                shifts.add(d1)
        print(f"VERDICT {mode} {path.split('/')[-1]}: window k plays k-1 (expected): {right}; "
              f"k-2 (one window late): {late or 'none'}; other: {other or 'none'}; "
              f"sample offsets of the windows that play k-1: {sorted(shifts)}")


if __name__ == "__main__":
    main()
