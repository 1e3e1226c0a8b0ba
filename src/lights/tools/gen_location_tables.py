#!/usr/bin/env python3
"""Writes the location command's three tables from the published CSV files.

usage: gen_location_tables.py <shared data folder> <output folder> <notice file>

Writes countries.dat, locations.dat and time_zones.dat into the output folder
(little-endian, no header, no padding; a string is a signed 32-bit byte length
followed by its UTF-8 bytes) and the attribution notice of the data. Every
value is taken from the CSV files as it stands; a malformed file stops the
build with a message instead of producing a half-written table.
"""

import os
import struct
import sys

MAX_STRING = 2047  # the reader keeps at most this many bytes of a string


class DataError(Exception):
    pass


def read_rows(path, columns):
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
    if not lines or lines[0].split(",") != columns:
        raise DataError("%s: expected the header %s" % (path, ",".join(columns)))
    for number, line in enumerate(lines[1:], start=2):
        if not line:
            continue
        fields = line.split(",")
        if len(fields) != len(columns):
            raise DataError("%s:%d: expected %d fields, found %d" % (path, number, len(columns), len(fields)))
        rows.append((number, fields))
    return rows


def pack_string(text, where):
    data = text.encode("utf-8")
    if not data or len(data) > MAX_STRING or b"\0" in data:
        raise DataError("%s: name must be 1 to %d bytes without zero bytes" % (where, MAX_STRING))
    return struct.pack("<i", len(data)) + data


def pack_float(text, where, low, high):
    try:
        value = float(text)
    except ValueError:
        raise DataError("%s: %r is not a number" % (where, text))
    if not (low <= value <= high):
        raise DataError("%s: %s lies outside %g..%g" % (where, text, low, high))
    return struct.pack("<f", value)


def build_countries(path):
    rows = read_rows(path, ["index", "name"])
    out = [struct.pack("<i", len(rows))]
    for position, (number, (index, name)) in enumerate(rows):
        where = "%s:%d" % (path, number)
        if index != str(position):
            raise DataError("%s: index %s should be %d" % (where, index, position))
        out.append(pack_string(name, where))
    return b"".join(out), len(rows)


def build_locations(path, country_count):
    rows = read_rows(path, ["name", "lat", "lon", "third", "country_index"])
    out = [struct.pack("<i", len(rows))]
    for number, (name, lat, lon, third, country) in rows:
        where = "%s:%d" % (path, number)
        out.append(pack_string(name, where))
        out.append(pack_float(lat, where, -90.0, 90.0))
        out.append(pack_float(lon, where, -180.0, 180.0))
        out.append(pack_float(third, where, -14.0, 14.0))
        if not country.isdigit() or int(country) >= country_count:
            raise DataError("%s: country index %s is not in the countries table" % (where, country))
        out.append(struct.pack("<i", int(country)))
    return b"".join(out), len(rows)


def build_time_zones(path):
    rows = read_rows(path, ["name", "type", "utc_offset", "points"])
    out = [struct.pack("<i", len(rows))]
    for number, (name, shape, offset, points) in rows:
        where = "%s:%d" % (path, number)
        if shape not in ("0", "1"):
            raise DataError("%s: shape type %s is neither 0 (box) nor 1 (polygon)" % (where, shape))
        pairs = points.split()
        if (shape == "0" and len(pairs) != 2) or (shape == "1" and len(pairs) < 3):
            raise DataError("%s: %d points do not make a %s" % (where, len(pairs), "box" if shape == "0" else "polygon"))
        out.append(pack_string(name, where))
        out.append(struct.pack("<i", int(shape)))
        out.append(pack_float(offset, where, -14.0, 14.0))
        out.append(struct.pack("<i", len(pairs)))
        for pair in pairs:
            lon_lat = pair.split(":")
            if len(lon_lat) != 2:
                raise DataError("%s: point %r is not lon:lat" % (where, pair))
            out.append(pack_float(lon_lat[0], where, -180.0, 180.0))
            out.append(pack_float(lon_lat[1], where, -90.0, 90.0))
    return b"".join(out), len(rows)


def mit_notice(readme_path):
    """The countries-and-timezones licence notice, as the data's README quotes it."""
    with open(readme_path, encoding="utf-8") as f:
        text = f.read()
    parts = text.split("```")
    for block in parts[1::2]:
        if "The MIT License" in block:
            lines = block.strip("\n").split("\n")
            indent = min(len(l) - len(l.lstrip()) for l in lines if l.strip())
            return "\n".join(l[indent:] for l in lines).strip() + "\n"
    raise DataError("%s: the MIT notice of countries-and-timezones was not found" % readme_path)


NOTICE = """Location data of the marloxLocation command
(countries.dat, locations.dat, time_zones.dat)

Contains place data from GeoNames (https://www.geonames.org/), licensed under
CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/). Changes: selection of
places, name clean-up, time-zone mapping and offsets, and time-zone shapes derived
from the place data. The time-zone shapes are derived from the GeoNames places,
so the same credit covers them.

Time-zone data: IANA tz database (public domain).

Country names: npm package countries-and-timezones 3.11.0, whose notice follows.

"""


def write_atomically(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    source = os.path.join(argv[1], "locations")
    output, notice = argv[2], argv[3]
    try:
        countries, country_count = build_countries(os.path.join(source, "countries.csv"))
        locations, _ = build_locations(os.path.join(source, "locations.csv"), country_count)
        zones, _ = build_time_zones(os.path.join(source, "time_zones.csv"))
        notice_text = NOTICE + mit_notice(os.path.join(source, "README.md"))
    except (OSError, DataError) as e:
        sys.stderr.write("gen_location_tables: %s\n" % e)
        return 1
    os.makedirs(output, exist_ok=True)
    os.makedirs(os.path.dirname(notice) or ".", exist_ok=True)
    write_atomically(os.path.join(output, "countries.dat"), countries)
    write_atomically(os.path.join(output, "locations.dat"), locations)
    write_atomically(os.path.join(output, "time_zones.dat"), zones)
    write_atomically(notice, notice_text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
