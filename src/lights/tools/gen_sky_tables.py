#!/usr/bin/env python3
"""Writes the sky and solar-position tables as C++ from the published CSV data.

Usage: gen_sky_tables.py DATA_DIR OUT_HEADER OUT_SOURCE

Every number is copied as the text of the CSV file; nothing is rounded or
reformatted. The row counts are checked against the layouts the data sets
document, and the script fails (without writing anything) when they differ.
"""

import csv
import os
import sys


def read_rows(path):
    with open(path, newline="") as f:
        lines = [line for line in f if not line.startswith("#") and line.strip()]
    reader = csv.reader(lines)
    header = next(reader)
    rows = [row for row in reader]
    for row in rows:
        if len(row) != len(header):
            raise SystemExit(f"{path}: row of {len(row)} fields, header has {len(header)}")
    return header, rows


def number(text):
    text = text.strip()
    float(text)  # fails on anything that is not a number
    if all(c.isdigit() or c == "-" for c in text):
        return text + ".0"
    return text


def expect(path, rows, count):
    if len(rows) != count:
        raise SystemExit(f"{path}: {len(rows)} rows, expected {count}")


def array(name, values, per_line=6):
    out = [f"const double {name}[{len(values)}] = {{"]
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(values[i:i + per_line]) + ",")
    out.append("};")
    return "\n".join(out)


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    data, out_h, out_cpp = sys.argv[1:]
    hw = os.path.join(data, "sky", "hosek-wilkie")
    bands = [320 + 40 * i for i in range(11)]
    body = []

    # Sky model: per band, in file order.
    p = os.path.join(hw, "sky_config.csv")
    _, rows = read_rows(p)
    expect(p, rows, 11 * 2 * 10 * 6)
    config = []
    for b, nm in enumerate(bands):
        band_rows = [r for r in rows if int(r[0]) == nm]
        expect(p, band_rows, 120)
        for r in band_rows:
            config += [number(v) for v in r[4:13]]
    body.append(array("kHosekConfig", config, 9))

    p = os.path.join(hw, "sky_radiance.csv")
    _, rows = read_rows(p)
    expect(p, rows, 220)
    rad = []
    for nm in bands:
        band_rows = [r for r in rows if int(r[0]) == nm]
        expect(p, band_rows, 20)
        for r in band_rows:
            rad += [number(v) for v in r[3:9]]
    body.append(array("kHosekRadiance", rad))

    p = os.path.join(hw, "solar_radiance.csv")
    _, rows = read_rows(p)
    expect(p, rows, 4950)
    solar = []
    for nm in bands:
        band_rows = [r for r in rows if int(r[0]) == nm]
        expect(p, band_rows, 450)
        for r in band_rows:
            solar += [number(v) for v in r[3:7]]
    body.append(array("kHosekSolar", solar, 4))

    p = os.path.join(hw, "limb_darkening.csv")
    _, rows = read_rows(p)
    expect(p, rows, 11)
    if [int(r[0]) for r in rows] != bands:
        raise SystemExit(f"{p}: bands out of order")
    body.append(array("kHosekLimbDarkening", [number(v) for r in rows for v in r[1:7]]))

    p = os.path.join(hw, "solar_reference.csv")
    _, rows = read_rows(p)
    expect(p, rows, 11)
    if [int(r[0]) for r in rows] != bands:
        raise SystemExit(f"{p}: bands out of order")
    body.append(array("kHosekSolarReference", [number(r[1]) for r in rows]))

    # CIE 1931 2-degree observer, 360 to 830 nm at 1 nm.
    p = os.path.join(data, "sky", "cie1931", "cie1931_2deg_xyz_1nm.csv")
    _, rows = read_rows(p)
    expect(p, rows, 471)
    if [int(r[0]) for r in rows] != list(range(360, 831)):
        raise SystemExit(f"{p}: wavelengths are not 360..830 at 1 nm")
    for col, name in ((1, "kCieX"), (2, "kCieY"), (3, "kCieZ")):
        body.append(array(name, [number(r[col]) for r in rows]))

    # Smits' reflectance basis spectra.
    p = os.path.join(data, "sky", "smits", "smits_reflectance.csv")
    header, rows = read_rows(p)
    expect(p, rows, 32)
    body.append(array("kSmitsLambda", [number(r[0]) for r in rows]))
    for col, name in enumerate(header[1:], start=1):
        body.append(array("kSmits" + name.capitalize(), [number(r[col]) for r in rows]))

    # Solar position: Earth periodic terms and nutation.
    spa = os.path.join(data, "solar", "spa")
    counts = {"L": [64, 34, 20, 7, 3, 1], "B": [5, 2], "R": [40, 10, 6, 2, 1]}
    for letter, sizes in counts.items():
        for i, size in enumerate(sizes):
            p = os.path.join(spa, f"earth_{letter}{i}.csv")
            _, rows = read_rows(p)
            expect(p, rows, size)
            body.append(array(f"kEarth{letter}{i}", [number(v) for r in rows for v in r[1:4]], 3))
    p = os.path.join(spa, "nutation.csv")
    _, rows = read_rows(p)
    expect(p, rows, 63)
    body.append(array("kNutationY", [number(v) for r in rows for v in r[1:6]], 5))
    body.append(array("kNutationABCD", [number(v) for r in rows for v in r[6:10]], 4))

    decls = []
    for block in body:
        first = block.split("\n", 1)[0]
        decls.append("extern " + first[:-4] + ";")

    header_text = (
        "#pragma once\n"
        "// Generated by gen_sky_tables.py from the published sky and solar data; do not edit.\n\n"
        "namespace skytables {\n\n" + "\n".join(decls) + "\n\n}  // namespace skytables\n")
    source_text = (
        "// Generated by gen_sky_tables.py from the published sky and solar data; do not edit.\n"
        f"#include \"{os.path.basename(out_h)}\"\n\n"
        "namespace skytables {\n\n" + "\n\n".join(body) + "\n\n}  // namespace skytables\n")
    for path, text in ((out_h, header_text), (out_cpp, source_text)):
        tmp = path + ".tmp"
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, path)


if __name__ == "__main__":
    main()
