#!/usr/bin/python3
"""Measures the repair against the originals of a set of photos.

Builds the set once in a cache under the system's temporary directory (never in the
project), encodes every original with cjpeg (standard tables, 4:2:0 for colour) at each
quality, repairs the files with quellmark-cli and prints, per quality, the mean PSNR over
R, G and B, SSIM on luma (Wang et al., Gaussian window of sigma 1.5) and PSNR-B on luma
(Yim and Bovik) of plain decoding and of each repair, with the number of photos that come
out worse than plain decoding (PSNR-RGB more than 0.05 dB below).
"""
import argparse
import glob
import multiprocessing
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from skimage.metrics import structural_similarity

QUALITIES = (10, 20, 30, 50, 75)
SLACK = 0.05

# Photos from Debian's packages. The wallpapers are large: each is reduced 2:1 by a box
# average, which also takes away most of what their own compression left.
SKIMAGE = ("ihc.png", "motorcycle_left.png", "camera.png", "coins.png", "brick.png", "gravel.png")
DEVELOPMENT_WALLPAPERS = ("Autumn", "BytheWater", "EveningGlow", "Kite", "Path")
WALLPAPER_DIR = "/usr/share/wallpapers"
LOMIRI_DIR = "/usr/share/backgrounds"


def box_reduce(image):
    a = np.asarray(image, dtype=np.float64)
    h, w = a.shape[0] // 2 * 2, a.shape[1] // 2 * 2
    a = a[:h, :w]
    a = (a[0::2, 0::2] + a[1::2, 0::2] + a[0::2, 1::2] + a[1::2, 1::2]) / 4.0
    return Image.fromarray(np.clip(np.floor(a + 0.5), 0, 255).astype(np.uint8))


def largest(paths):
    def pixels(p):
        with Image.open(p) as im:
            return im.size[0] * im.size[1]
    return max(paths, key=pixels)


def save_original(image, path):
    if image.mode not in ("L", "RGB"):
        image = image.convert("RGB")
    image.save(path, format="PNG")


def build_set(cache, which, make_sample):
    """Writes the lossless originals (PNG) into cache/originals and returns their paths."""
    out = os.path.join(cache, "originals")
    os.makedirs(out, exist_ok=True)
    wanted = []
    if which == "development":
        import skimage.data
        for name in SKIMAGE:
            wanted.append((os.path.splitext(name)[0], lambda n=name: Image.open(
                os.path.join(skimage.data.data_dir, n)), False))
        for name in DEVELOPMENT_WALLPAPERS:
            files = glob.glob(os.path.join(WALLPAPER_DIR, name, "contents", "images", "*"))
            if not files:
                sys.exit(f"quality: wallpaper {name} missing (plasma-workspace-wallpapers)")
            wanted.append((name.lower(), lambda f=files: Image.open(largest(f)), True))
        def scene():
            path = os.path.join(cache, "scene.jpg")
            subprocess.run([make_sample, path, "--size", "2048x1536", "--quality", "100"],
                           check=True, stdout=subprocess.DEVNULL)
            return Image.open(path)
        wanted.append(("scene", scene, True))
    else:
        # The Lomiri wallpapers lie at the top of the folder (GNOME's are in a folder of
        # their own); ten of them keep a run short.
        files = sorted(glob.glob(os.path.join(LOMIRI_DIR, "*_by_*.jpg")))[:10]
        if not files:
            sys.exit("quality: no lomiri wallpapers found (lomiri-wallpapers)")
        for f in files:
            stem = os.path.splitext(os.path.basename(f))[0].lower()
            wanted.append((stem, lambda p=f: Image.open(p), True))
    paths = []
    for stem, load, reduce in wanted:
        path = os.path.join(out, stem + ".png")
        if not os.path.exists(path):
            image = load()
            image = image.convert("L" if image.mode in ("L", "I;16", "I") else "RGB")
            if reduce:
                image = box_reduce(image)
            save_original(image, path + ".part")
            os.replace(path + ".part", path)
        paths.append(path)
    return paths


def encode(original, quality, jpeg_dir):
    stem = os.path.splitext(os.path.basename(original))[0]
    target = os.path.join(jpeg_dir, f"{stem}_q{quality}.jpg")
    if not os.path.exists(target):
        image = Image.open(original)
        grey = image.mode == "L"
        netpbm = target + (".pgm" if grey else ".ppm")
        image.save(netpbm, format="PPM")
        args = ["cjpeg", "-quality", str(quality), "-baseline", "-optimize"]
        if not grey:
            args += ["-sample", "2x2,1x1,1x1"]
        with open(target + ".part", "wb") as sink:
            subprocess.run(args + [netpbm], check=True, stdout=sink)
        os.remove(netpbm)
        os.replace(target + ".part", target)
    return target


def read_rgb(path):
    with Image.open(path) as im:
        return np.asarray(im.convert("RGB"), dtype=np.float64)


def luma(rgb):
    return rgb[..., 0] * 0.299 + rgb[..., 1] * 0.587 + rgb[..., 2] * 0.114


def psnr(mse):
    return float("inf") if mse <= 0 else 10.0 * np.log10(255.0 * 255.0 / mse)


def blocking_effect_factor(y, block=8):
    """Yim and Bovik's BEF of one plane: how much more the neighbouring pixels differ across
    the block grid's boundaries than inside the blocks, weighted by log2(B)/log2(min(N))."""
    h, w = y.shape
    dh = (y[:, 1:] - y[:, :-1]) ** 2        # pair (j, j + 1) is column j
    dv = (y[1:, :] - y[:-1, :]) ** 2
    hb = np.zeros(w - 1, dtype=bool)
    hb[block - 1::block] = True            # pairs (8k - 1, 8k)
    vb = np.zeros(h - 1, dtype=bool)
    vb[block - 1::block] = True
    boundary = dh[:, hb].sum() + dv[vb, :].sum()
    n_boundary = dh[:, hb].size + dv[vb, :].size
    inside = dh[:, ~hb].sum() + dv[~vb, :].sum()
    n_inside = dh[:, ~hb].size + dv[~vb, :].size
    db = boundary / n_boundary if n_boundary else 0.0
    dbc = inside / n_inside if n_inside else 0.0
    if db <= dbc:
        return 0.0
    eta = np.log2(block) / np.log2(min(h, w))
    return eta * (db - dbc)


def psnr_b(reference_y, test_y):
    mse = np.mean((reference_y - test_y) ** 2)
    return psnr(mse + blocking_effect_factor(test_y))


def self_test():
    # A 16 x 16 plane of four flat 8 x 8 blocks, 0 and 10 in a checkerboard: every boundary
    # pair differs by 10, no inner pair differs. Boundary pairs: 16 rows x 1 + 16 columns x 1
    # = 32, each 100; eta = log2(8)/log2(16) = 0.75; so BEF = 0.75 x 100 = 75.
    y = np.zeros((16, 16))
    y[:8, 8:] = 10
    y[8:, :8] = 10
    assert abs(blocking_effect_factor(y) - 75.0) < 1e-12, blocking_effect_factor(y)
    # Smooth ramps have the same step everywhere: no blocking.
    ramp = np.tile(np.arange(32, dtype=np.float64), (32, 1))
    assert blocking_effect_factor(ramp) == 0.0
    # PSNR-B of the reference itself is infinite only without blocking; the checkerboard
    # against itself is held back by its BEF alone: 10 log10(255^2 / 75).
    assert abs(psnr_b(y, y) - 10 * np.log10(255.0 ** 2 / 75.0)) < 1e-9
    print("PSNR-B self-test passed")


def measure(job):
    original, candidate = job
    ref = read_rgb(original)
    out = read_rgb(candidate)
    if out.shape != ref.shape:
        raise SystemExit(f"quality: {candidate} is {out.shape}, original {ref.shape}")
    ry, oy = luma(ref), luma(out)
    return (psnr(np.mean((ref - out) ** 2)),
            structural_similarity(ry, oy, gaussian_weights=True, sigma=1.5,
                                  use_sample_covariance=False, data_range=255.0),
            psnr_b(ry, oy))


def run_cli(cli, jpegs, out_dir, options):
    os.makedirs(out_dir, exist_ok=True)
    todo = [j for j in jpegs if not os.path.exists(target_of(j, out_dir))]
    # Leading NAME=VALUE words are set in the CLI's environment.
    env = dict(os.environ)
    while options and "=" in options[0] and not options[0].startswith("-"):
        key, _, value = options[0].partition("=")
        env[key] = value
        options = options[1:]
    if todo:
        subprocess.run([cli, "--quiet", "--force", "-j", "4", "-f", "png", "-o", out_dir]
                       + options + todo, check=True, env=env)
    return [target_of(j, out_dir) for j in jpegs]


def target_of(jpeg, out_dir):
    return os.path.join(out_dir, os.path.splitext(os.path.basename(jpeg))[0] + ".repaired.png")


def plain(jpegs, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    outs = []
    for j in jpegs:
        target = os.path.join(out_dir, os.path.splitext(os.path.basename(j))[0] + ".ppm")
        if not os.path.exists(target):
            subprocess.run(["djpeg", "-outfile", target, j], check=True)
        outs.append(target)
    return outs


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--make-sample", required=True)
    parser.add_argument("--set", choices=("development", "held-out"), default="development")
    parser.add_argument("--method", action="append", default=[], metavar="NAME=OPTIONS",
                        help="a further repair to measure: a name and the CLI's options, "
                        "after any NAME=VALUE settings of its environment")
    parser.add_argument("--per-photo", action="store_true", help="print every photo's figures")
    args = parser.parse_args()
    self_test()

    cache = os.path.join(tempfile.gettempdir(), "quellmark-quality", args.set)
    originals = build_set(cache, args.set, args.make_sample)
    jpeg_dir = os.path.join(cache, "jpeg")
    os.makedirs(jpeg_dir, exist_ok=True)

    help_text = subprocess.run([args.cli, "--help"], capture_output=True, text=True).stdout
    old = ["--blotch", "20", "--artifacts", "20", "--contrast", "0", "--crispness", "4"]
    if "--no-faithful" in help_text:
        old.append("--no-faithful")
    methods = [("desktop default", old), ("CLI default", [])]
    for m in args.method:
        name, _, options = m.partition("=")
        methods.append((name, options.split()))

    # Repairs are per run (the CLI changes between runs, the set does not) and go with it.
    with tempfile.TemporaryDirectory(prefix="run-", dir=cache) as run_dir:
        rows = repair_and_measure(args, originals, jpeg_dir, cache, run_dir, methods)
    report(args, originals, methods, rows)


def repair_and_measure(args, originals, jpeg_dir, cache, run_dir, methods):
    rows = {}
    with multiprocessing.Pool(4) as pool:
        for q in QUALITIES:
            jpegs = [encode(o, q, jpeg_dir) for o in originals]
            outputs = [("plain", plain(jpegs, os.path.join(cache, "plain")))]
            for i, (name, options) in enumerate(methods):
                outputs.append((name, run_cli(args.cli, jpegs, os.path.join(
                    run_dir, f"m{i}_q{q}"), options)))
            for name, outs in outputs:
                rows[(q, name)] = pool.map(measure, list(zip(originals, outs)))
    return rows


def report(args, originals, methods, rows):

    names = ["plain"] + [m[0] for m in methods]
    print(f"\n{len(originals)} photos ({args.set} set): "
          + ", ".join(os.path.splitext(os.path.basename(o))[0] for o in originals))
    print(f"{'quality':>7} {'method':<16} {'PSNR-RGB':>9} {'SSIM-Y':>7} {'PSNR-B':>8}"
          f" {'gain RGB':>9} {'gain SSIM':>9} {'gain B':>7} {'worse':>5}")
    for q in QUALITIES:
        base = np.array(rows[(q, "plain")])
        for name in names:
            r = np.array(rows[(q, name)])
            mean = r.mean(axis=0)
            gain = (r - base).mean(axis=0)
            worse = int(np.sum(r[:, 0] < base[:, 0] - SLACK))
            print(f"{q:>7} {name:<16} {mean[0]:>9.3f} {mean[1]:>7.4f} {mean[2]:>8.3f}"
                  f" {gain[0]:>+9.3f} {gain[1]:>+9.4f} {gain[2]:>+7.3f} {worse:>5}")
        if args.per_photo:
            for i, o in enumerate(originals):
                stem = os.path.splitext(os.path.basename(o))[0]
                cells = " ".join(f"{n}:{rows[(q, n)][i][0] - base[i][0]:+.2f}"
                                 for n in names[1:])
                print(f"{'':>7}   {stem:<18} plain {base[i][0]:.2f}  {cells}")


if __name__ == "__main__":
    main()
