// The resource tool: makes an "LWRZ" resource file from a manifest of items and the readable sources it names.
//
//     rezbuild MANIFEST OUTPUT
//
// The manifest's format is described at its top (resources/manifest.txt). Each item is made
// by a maker, a function below that turns a source file into the item's bytes; a new kind of
// item is one more function and one more row in kMakers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

#include "CMyArchiveFormat.h"
#include "MsgBoxFormat.h"
#include "URezFormat.h"
#include "UFlattenFormat.h"
#include "Types.h"

namespace {

typedef std::vector<Uint8> Bytes;

// Every failure is reported with the place it comes from and ends the tool.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& inWhere, const std::string& inWhat)
{
    throw ToolError(inWhere + ": " + inWhat);
}

void PutBE16(Bytes& ioBytes, Uint16 inValue)
{
    Uint8 b[2];
    WriteBE16(b, inValue);
    ioBytes.insert(ioBytes.end(), b, b + 2);
}

void PutBE32(Bytes& ioBytes, Uint32 inValue)
{
    Uint8 b[4];
    WriteBE32(b, inValue);
    ioBytes.insert(ioBytes.end(), b, b + 4);
}

void PutText(Bytes& ioBytes, const char* inText)
{
    ioBytes.insert(ioBytes.end(), inText, inText + std::strlen(inText));
}

Bytes ReadFile(const std::string& inPath, const std::string& inWhere)
{
    std::ifstream in(inPath, std::ios::binary);
    if (!in)
        Fail(inWhere, "cannot read " + inPath);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Folder(const std::string& inPath)
{
    size_t slash = inPath.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : inPath.substr(0, slash + 1);
}

// The lines of a text source without comments (#) and blank lines, each with its place.
struct SourceLine {
    std::string where;
    std::string text;
};

std::vector<SourceLine> ReadLines(const std::string& inPath, const std::string& inWhere)
{
    Bytes bytes = ReadFile(inPath, inWhere);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<SourceLine> lines;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        lines.push_back({inPath + ":" + std::to_string(number), line.substr(start)});
    }
    return lines;
}

Uint32 ParseNumber(const std::string& inText, const std::string& inWhere, Uint32 inMin, Uint32 inMax)
{
    char* end = nullptr;
    unsigned long long v = std::strtoull(inText.c_str(), &end, 10);
    if (inText.empty() || *end || v < inMin || v > inMax)
        Fail(inWhere, "expected a number from " + std::to_string(inMin) + " to " + std::to_string(inMax) +
                          ", found \"" + inText + "\"");
    return Uint32(v);
}

// --- makers: the bytes of one item from its source

// The file's bytes as they are.
Bytes MakeFile(Uint32 /*inID*/, const std::string& inPath, const std::string& inWhere)
{
    return ReadFile(inPath, inWhere);
}

// The error texts of one error type as an id-indexed array ("IVA1"): "IVA1", 8 reserved
// bytes, the count n, n + 1 entries {id, offset} (the last one marks the end of the data),
// then the texts. Source lines are "TYPE ID TEXT"; the texts are written as they stand
// (plain ASCII, which reads the same in the program's character set).
Bytes MakeErrorTexts(Uint32 inType, const std::string& inPath, const std::string& inWhere)
{
    std::map<Uint32, std::string> texts;
    for (const SourceLine& line : ReadLines(inPath, inWhere)) {
        std::istringstream in(line.text);
        std::string type, id, text;
        in >> type >> id;
        std::getline(in >> std::ws, text);
        if (text.empty())
            Fail(line.where, "expected TYPE ID TEXT");
        for (unsigned char c : text)
            if (c < 32 || c > 126)
                Fail(line.where, "the text must be plain ASCII");
        if (ParseNumber(type, line.where, 0, 0xFFFF) != inType)
            continue;
        if (!texts.emplace(ParseNumber(id, line.where, 1, 0xFFFF), text).second)
            Fail(line.where, "error " + type + "/" + id + " has a text already");
    }
    if (texts.empty())
        Fail(inWhere, "no error texts of type " + std::to_string(inType) + " in " + inPath);

    Bytes out;
    PutText(out, "IVA1");
    out.resize(out.size() + 8, 0);
    PutBE32(out, Uint32(texts.size()));
    Uint32 offset = 0;
    for (const auto& [id, text] : texts) {
        PutBE32(out, id);
        PutBE32(out, offset);
        offset += Uint32(text.size());
    }
    PutBE32(out, 0);
    PutBE32(out, offset);
    for (const auto& entry : texts)
        PutText(out, entry.second.c_str());
    return out;
}

// One sound of a tone recipe, as a 'SOUN' item: the 32-byte header ("LWSN", version 1,
// channels, bytes per sample, rate, frame count, 8 reserved bytes, encoding 0, data size;
// big-endian) and then 16-bit mono samples in the wave output's own order (little-endian).
// The recipe's sound ID is the lines from "sound ID NAME" to the next "sound".
const Uint32 kSampleRate = 22050;
const double kFadeSeconds = 0.005;     // each tone fades in and out, so that it does not click
const double kPi = 3.14159265358979323846;

struct ToneWriter {
    std::vector<Int16> samples;
    double phase = 0;

    void Tone(double inFrom, double inTo, double inMs, double inVolume)
    {
        Uint32 count = Uint32(inMs * kSampleRate / 1000);
        Uint32 fade = std::min(Uint32(kFadeSeconds * kSampleRate), count / 2);
        for (Uint32 i = 0; i < count; i++) {
            double frequency = inFrom + (inTo - inFrom) * i / count;
            phase += 2 * kPi * frequency / kSampleRate;
            double envelope = 1;
            if (i < fade)
                envelope = double(i) / fade;
            else if (count - i <= fade)
                envelope = double(count - i) / fade;
            samples.push_back(Int16(std::lround(std::sin(phase) * envelope * inVolume * 26000)));
        }
        phase = std::fmod(phase, 2 * kPi);
    }
    void Rest(double inMs) { samples.resize(samples.size() + Uint32(inMs * kSampleRate / 1000), 0); }
};

Bytes MakeTones(Uint32 inID, const std::string& inPath, const std::string& inWhere)
{
    ToneWriter w;
    bool inSound = false, found = false;
    for (const SourceLine& line : ReadLines(inPath, inWhere)) {
        std::istringstream in(line.text);
        std::string word;
        std::vector<std::string> args;
        in >> word;
        for (std::string a; in >> a; )
            args.push_back(a);
        if (word == "sound") {
            if (args.empty())
                Fail(line.where, "expected sound ID NAME");
            inSound = ParseNumber(args[0], line.where, 1, 0x7FFFFFFF) == inID;
            if (inSound && found)
                Fail(line.where, "sound " + args[0] + " is given twice");
            found = found || inSound;
            continue;
        }
        if (!inSound)
            continue;
        auto number = [&](size_t i, Uint32 max, Uint32 def) {
            return i < args.size() ? ParseNumber(args[i], line.where, 0, max) : def;
        };
        if (word == "tone" && (args.size() == 2 || args.size() == 3))
            w.Tone(number(0, 20000, 0), number(0, 20000, 0), number(1, 10000, 0), number(2, 100, 50) / 100.0);
        else if (word == "glide" && (args.size() == 3 || args.size() == 4))
            w.Tone(number(0, 20000, 0), number(1, 20000, 0), number(2, 10000, 0), number(3, 100, 50) / 100.0);
        else if (word == "rest" && args.size() == 1)
            w.Rest(number(0, 10000, 0));
        else
            Fail(line.where, "expected tone FREQ MS [VOLUME], glide FROM TO MS [VOLUME] or rest MS");
    }
    if (!found)
        Fail(inWhere, "no sound " + std::to_string(inID) + " in " + inPath);
    if (w.samples.empty())
        Fail(inWhere, "sound " + std::to_string(inID) + " is silent and empty");

    Uint32 dataSize = Uint32(w.samples.size() * 2);
    Bytes out;
    PutText(out, "LWSN");
    PutBE16(out, 1);
    out.push_back(1);                   // channels
    out.push_back(2);                   // bytes per sample
    PutBE32(out, kSampleRate);
    PutBE32(out, Uint32(w.samples.size()));
    out.resize(out.size() + 8, 0);
    PutBE32(out, 0);                    // encoding: plain samples
    PutBE32(out, dataSize);
    for (Int16 s : w.samples) {
        out.push_back(Uint8(Uint16(s)));
        out.push_back(Uint8(Uint16(s) >> 8));
    }
    return out;
}

// A multi-layer pixmap ('ICON' or 'PIXM') drawn as text (see icons.txt): "colour C RRGGBB"
// names the colour of a character in every picture of the file ("." is transparent);
// "shape NAME" and "pixmap ID NAME" start a picture, whose rows follow, all of one length.
// A pixmap may start from a picture drawn before ("from NAME"; its rows then draw over it,
// "-" keeping what is under), change colours ("swap AB ..." draws A as B) and give the scales
// of its layers ("sizes 1 2", the default). A layer is its rows scaled up, unless the picture
// draws it at its own size: "layer" after the rows starts one, whose rows follow (a picture
// started from another keeps that one's drawn layers unless it draws over its rows). Each layer is 8 bits deep with a table
// of the colours it uses; rows are padded to 4 bytes.
//
// The item: 14 header bytes ("LWPX", version 1, 8 reserved), the layer count, one 48-byte
// record per layer and then the data area (big-endian; see UPixmap.h for the record).
struct Picture {
    std::string name;
    std::vector<std::string> rows;
    std::vector<std::vector<std::string>> layers;     // drawn at their own size
    bool isOver = false;        // started from another picture: rows draw over it
    size_t nextRow = 0;
};

const Uint32 kTransparent = 0x00FF00FF;     // as stored: bytes FF 00 FF 00, never a drawn colour

Bytes MakePixmap(Uint32 inID, const std::string& inPath, const std::string& inWhere)
{
    std::map<char, Uint32> colors;
    std::vector<Picture> pictures;
    Picture* current = nullptr;
    std::vector<std::string>* layer = nullptr;      // the drawn layer whose rows come now
    Int32 foundIndex = -1;
    std::string foundWhere;
    std::vector<std::string> swaps;
    std::vector<Uint32> sizes;

    std::vector<SourceLine> lines = ReadLines(inPath, inWhere);
    pictures.reserve(lines.size());     // keeps current valid
    for (const SourceLine& line : lines) {
        std::istringstream in(line.text);
        std::string word;
        in >> word;
        if (word == "colour") {
            std::string c, rgb;
            in >> c >> rgb;
            if (c.size() != 1 || c == "." || c == "-" || rgb.size() != 6 ||
                rgb.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                Fail(line.where, "expected colour C RRGGBB");
            Uint32 v = Uint32(std::strtoul(rgb.c_str(), nullptr, 16));
            Uint32 entry = (v >> 16) | (v & 0xFF00) | ((v & 0xFF) << 16);
            if (entry == kTransparent)
                Fail(line.where, "FF00FF stands for transparency");
            colors[c[0]] = entry;
        } else if (word == "shape" || word == "pixmap") {
            if (current && current->rows.empty())
                Fail(line.where, "\"" + current->name + "\" above has no rows");
            bool isPixmap = word == "pixmap";
            std::string first, second;
            in >> first >> second;
            std::string name = isPixmap ? second : first;
            if (name.empty())
                Fail(line.where, isPixmap ? "expected pixmap ID NAME ..." : "expected shape NAME");
            for (const Picture& p : pictures)
                if (p.name == name)
                    Fail(line.where, "\"" + name + "\" is drawn twice");
            pictures.push_back({name, {}});
            current = &pictures.back();
            layer = nullptr;
            bool isWanted = isPixmap && ParseNumber(first, line.where, 1, 0x7FFFFFFF) == inID;
            if (isWanted && foundIndex >= 0)
                Fail(line.where, "pixmap " + first + " is given at " + foundWhere + " already");
            if (isWanted) {
                foundIndex = Int32(pictures.size() - 1);
                foundWhere = line.where;
            }
            // options: "from NAME", "swap AB ...", "sizes N ..."
            std::string list;
            for (std::string option; in >> option; ) {
                if (option == "from") {
                    std::string base;
                    in >> base;
                    auto p = std::find_if(pictures.begin(), pictures.end() - 1,
                                          [&](const Picture& q) { return q.name == base; });
                    if (p == pictures.end() - 1)
                        Fail(line.where, "no picture \"" + base + "\" above");
                    current->rows = p->rows;
                    current->layers = p->layers;
                    current->isOver = true;
                    list.clear();
                } else if (option == "swap" || option == "sizes")
                    list = option;
                else if (list == "swap" && option.size() == 2) {
                    if (isWanted)
                        swaps.push_back(option);
                } else if (list == "sizes") {
                    Uint32 n = ParseNumber(option, line.where, 1, 64);
                    if (isWanted)
                        sizes.push_back(n);
                } else
                    Fail(line.where, "unknown option \"" + option + "\"");
            }
        } else if (!current)
            Fail(line.where, "a row outside a picture");
        else if (word == "layer") {
            if (current->rows.empty())
                Fail(line.where, "a layer before the picture's rows");
            current->layers.push_back({});
            layer = &current->layers.back();
        } else if (layer)
            layer->push_back(line.text);
        else if (!current->isOver)
            current->rows.push_back(line.text);
        else {
            // drawn over: the other picture's drawn layers no longer show it
            current->layers.clear();
            size_t y = current->nextRow++;
            if (y >= current->rows.size() || current->rows[y].size() != line.text.size())
                Fail(line.where, "a row drawn over a picture of another size");
            for (size_t x = 0; x < line.text.size(); x++)
                if (line.text[x] != '-')
                    current->rows[y][x] = line.text[x];
        }
    }
    const Picture* found = foundIndex >= 0 ? &pictures[foundIndex] : nullptr;
    if (!found)
        Fail(inWhere, "no pixmap " + std::to_string(inID) + " in " + inPath);
    const std::vector<std::string>& rows = found->rows;
    if (rows.empty())
        Fail(foundWhere, "the pixmap has no rows");
    for (const std::string& row : rows)
        if (row.size() != rows[0].size())
            Fail(foundWhere, "rows of different lengths");
    if (sizes.empty())
        sizes = {1, 2};
    Uint32 w = Uint32(rows[0].size()), h = Uint32(rows.size());
    for (const std::vector<std::string>& drawn : found->layers) {
        if (drawn.empty())
            Fail(foundWhere, "a drawn layer has no rows");
        for (const std::string& row : drawn)
            if (row.size() * h != drawn.size() * w)
                Fail(foundWhere, "a drawn layer of another shape than the picture");
    }

    // the colour of every pixel of every layer, swaps applied
    auto colorOf = [&](char c) {
        for (const std::string& pair : swaps)
            if (c == pair[0]) {
                c = pair[1];
                break;
            }
        if (c == '.')
            return kTransparent;
        auto color = colors.find(c);
        if (color == colors.end())
            Fail(foundWhere, std::string("no colour for '") + c + "'");
        return color->second;
    };
    std::vector<std::vector<Uint32>> layerPixels;
    for (Uint32 scale : sizes) {
        const std::vector<std::string>* source = &rows;
        Uint32 factor = scale;
        for (const std::vector<std::string>& drawn : found->layers)
            if (drawn.size() == h * scale) {
                source = &drawn;
                factor = 1;
            }
        std::vector<Uint32> pixels;
        for (Uint32 y = 0; y < h * scale; y++)
            for (Uint32 x = 0; x < w * scale; x++)
                pixels.push_back(colorOf((*source)[y / factor][x / factor]));
        layerPixels.push_back(std::move(pixels));
    }
    std::vector<Uint32> table;
    for (const std::vector<Uint32>& pixels : layerPixels)
        for (Uint32 p : pixels)
            if (std::find(table.begin(), table.end(), p) == table.end())
                table.push_back(p);
    if (table.size() > 256)
        Fail(foundWhere, "more than 256 colours");
    bool hasTrans = std::find(table.begin(), table.end(), kTransparent) != table.end();

    Bytes out;
    PutText(out, "LWPX");
    PutBE16(out, 1);
    out.resize(14, 0);
    PutBE16(out, Uint16(sizes.size()));
    Bytes data;
    for (size_t i = 0; i < sizes.size(); i++) {
        Uint32 lw = w * sizes[i], lh = h * sizes[i], rowBytes = (lw + 3) & ~3u;
        Bytes rec(48, 0);
        WriteBE32(&rec[0], lw);
        WriteBE32(&rec[4], lh);
        WriteBE32(&rec[8], rowBytes);
        WriteBE32(&rec[16], Uint32(data.size()));
        for (Uint32 entry : table)
            for (int b = 0; b < 4; b++)
                data.push_back(Uint8(entry >> (8 * b)));     // bytes red, green, blue, flags
        WriteBE32(&rec[20], Uint32(data.size()));
        for (Uint32 y = 0; y < lh; y++) {
            for (Uint32 x = 0; x < lw; x++) {
                Uint32 p = layerPixels[i][y * lw + x];
                data.push_back(Uint8(std::find(table.begin(), table.end(), p) - table.begin()));
            }
            data.resize(data.size() + rowBytes - lw, 0);
        }
        for (int b = 0; b < 4; b++)
            rec[28 + b] = Uint8(kTransparent >> (8 * b));
        WriteBE16(&rec[34], Uint16(table.size()));
        rec[40] = 8;
        rec[45] = hasTrans ? 1 : 0;
        out.insert(out.end(), rec.begin(), rec.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The update archive ('qarc') from a description: "name TEXT" once, then its items in order,
// "folder PATH" or "file PATH SOURCE raw|zlib", either ending in "launch" for the one item
// started after unpacking. PATH names the item below the program's folder with "/" between
// names; a text with spaces is quoted. SOURCE is a file relative to the description, stored
// as a flattened file: "FILP" header, INFO fork (platform, type, creator, name), DATA fork.
void PutFlattened(Bytes& ioBytes, const std::string& inName, const Bytes& inData)
{
    Bytes info(kFlatInfoFixedSize + inName.size(), 0);     // the comment length (0) closes it
    WriteBE32(&info[kFlatInfoPlatform], kFlatPlatformWindows);
    std::copy_n("????????", 8, info.begin() + kFlatInfoType);     // type and creator unknown
    WriteBE16(&info[kFlatInfoNameLength], Uint16(inName.size()));
    std::copy(inName.begin(), inName.end(), info.begin() + kFlatInfoName);

    Bytes head(kFlatHeadSize, 0);
    WriteBE32(&head[kFlatHeadSig], kFlatSignature);
    WriteBE16(&head[kFlatHeadVersion], kFlatVersion);
    WriteBE16(&head[kFlatHeadForkCount], kFlatForkCount);
    ioBytes.insert(ioBytes.end(), head.begin(), head.end());
    const std::pair<Uint32, const Bytes*> forks[] = {{kFlatForkInfo, &info}, {kFlatForkData, &inData}};
    for (const auto& [code, fork] : forks) {
        Bytes forkHead(kFlatForkHeadSize, 0);     // not compressed
        WriteBE32(&forkHead[kFlatForkType], code);
        WriteBE32(&forkHead[kFlatForkDataSize], Uint32(fork->size()));
        ioBytes.insert(ioBytes.end(), forkHead.begin(), forkHead.end());
        ioBytes.insert(ioBytes.end(), fork->begin(), fork->end());
    }
}

Bytes Deflated(const Bytes& inData, const std::string& inWhere)
{
    uLongf size = compressBound(uLong(inData.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, inData.data(), uLong(inData.size()), Z_BEST_COMPRESSION) != Z_OK)
        Fail(inWhere, "cannot compress");
    out.resize(size);
    return out;
}

// Path data: the count, then per name a zero value, its length and its characters.
Bytes PathData(const std::string& inPath, const std::string& inWhere)
{
    std::vector<std::string> names;
    std::istringstream in(inPath);
    for (std::string name; std::getline(in, name, '/'); ) {
        if (name.empty() || name == "." || name == ".." || name.size() > 255)
            Fail(inWhere, "a path of plain names is expected: \"" + inPath + "\"");
        names.push_back(name);
    }
    if (names.empty())
        Fail(inWhere, "an item needs a path");
    Bytes out;
    PutBE16(out, Uint16(names.size()));
    for (const std::string& name : names) {
        PutBE16(out, 0);
        out.push_back(Uint8(name.size()));
        PutText(out, name.c_str());
    }
    if (out.size() > kArcMaxPathSize)
        Fail(inWhere, "the path is too long: \"" + inPath + "\"");
    return out;
}

Bytes MakeArchive(Uint32 /*inID*/, const std::string& inPath, const std::string& inWhere)
{
    std::string name;
    Uint16 launch = 0;
    Bytes items;
    Uint32 count = 0;
    for (const SourceLine& line : ReadLines(inPath, inWhere)) {
        std::istringstream in(line.text);
        std::string word, path, source, compression, mark, extra;
        in >> word;
        if (word == "name") {
            in >> std::quoted(name) >> extra;
            if (name.empty() || name.size() >= kArcNameRoom || !extra.empty())
                Fail(line.where, "expected name TEXT of at most 63 characters");
            continue;
        }
        const bool isFile = word == "file";
        if (!isFile && word != "folder")
            Fail(line.where, "expected name, folder or file");
        in >> std::quoted(path);
        if (isFile)
            in >> source >> compression;
        in >> mark >> extra;
        if ((isFile && compression != "raw" && compression != "zlib") || (!mark.empty() && mark != "launch")
            || !extra.empty())
            Fail(line.where, "expected folder PATH [launch] or file PATH SOURCE raw|zlib [launch]");
        if (++count > 0xFFFF)
            Fail(line.where, "too many items");
        if (!mark.empty()) {
            if (launch)
                Fail(line.where, "a second item to launch");
            launch = Uint16(count);
        }

        Bytes data;
        if (isFile) {
            Bytes contents = ReadFile(Folder(inPath) + source, line.where);
            size_t slash = source.find_last_of('/');
            PutFlattened(data, slash == std::string::npos ? source : source.substr(slash + 1), contents);
        }
        const bool zlib = compression == "zlib";
        const Uint32 flatSize = Uint32(data.size());
        if (zlib)
            data = Deflated(data, line.where);
        const Bytes pathData = PathData(path, line.where);

        PutText(items, isFile ? "file" : "fldr");
        PutBE32(items, 0);
        PutBE16(items, Uint16(pathData.size()));
        items.insert(items.end(), pathData.begin(), pathData.end());
        PutBE16(items, 0);                  // no reserved block
        PutText(items, zlib ? "zlib" : "raw ");
        PutBE32(items, flatSize);
        PutBE32(items, Uint32(data.size()));
        items.insert(items.end(), data.begin(), data.end());
    }
    if (name.empty() || count == 0)
        Fail(inWhere, "an archive needs a name and items");

    Bytes out;
    PutText(out, "qarc");
    PutBE32(out, kArcVersion);
    PutBE32(out, Uint32(kArcHeadSize + items.size()));
    out.resize(kArcHeadName, 0);
    out.push_back(Uint8(name.size()));
    PutText(out, name.c_str());
    out.resize(kArcHeadFileCount, 0);
    PutBE16(out, Uint16(count));
    PutBE16(out, launch);
    PutBE16(out, 0);                        // no reserved block
    out.insert(out.end(), items.begin(), items.end());
    return out;
}

// One message box as an 'MSGB' item (MsgBoxFormat.h): icon, picture, sound, two text styles
// and script (big-endian 16-bit), then title, message and three buttons as length-prefixed
// texts. The source's box ID is the lines from "msgbox ID" to the next "msgbox": "icon N",
// "picture N", "sound N" and "title", "message", "button1" to "button3" followed by the text.
// Texts are ASCII with curly quotes, an apostrophe and an ellipsis written as themselves
// (UTF-8) and "\r" for a line break; they are stored in the program's character set.
std::string MacRomanText(const std::string& inText, const std::string& inWhere)
{
    static const struct {
        const char* utf8;
        char macRoman;
    } kSpecials[] = {
        {"\xE2\x80\x9C", char(0xD2)}, {"\xE2\x80\x9D", char(0xD3)}, {"\xE2\x80\x98", char(0xD4)},
        {"\xE2\x80\x99", char(0xD5)}, {"\xE2\x80\xA6", char(0xC9)}, {"\\r", '\r'},
    };
    std::string out;
    for (size_t i = 0; i < inText.size();) {
        auto special = std::find_if(std::begin(kSpecials), std::end(kSpecials), [&](const auto& row) {
            return inText.compare(i, std::strlen(row.utf8), row.utf8) == 0;
        });
        if (special != std::end(kSpecials)) {
            out += special->macRoman;
            i += std::strlen(special->utf8);
            continue;
        }
        unsigned char c = inText[i++];
        if (c < 32 || c > 126)
            Fail(inWhere, "only ASCII, curly quotes, apostrophes and ellipses are known");
        out += char(c);
    }
    if (out.size() > 255)
        Fail(inWhere, "a text of more than 255 characters");
    return out;
}

Bytes MakeMsgBox(Uint32 inID, const std::string& inPath, const std::string& inWhere)
{
    static const char* const kNumbers[] = {"icon", "picture", "sound"};
    static const char* const kTexts[kMsgBoxTextCount] = {"title", "message", "button1", "button2", "button3"};
    Int32 numbers[3] = {};
    std::string texts[kMsgBoxTextCount];
    bool inBox = false, found = false;
    for (const SourceLine& line : ReadLines(inPath, inWhere)) {
        std::istringstream in(line.text);
        std::string word, rest;
        in >> word;
        std::getline(in >> std::ws, rest);
        if (word == "msgbox") {
            inBox = ParseNumber(rest, line.where, 1, 0x7FFFFFFF) == inID;
            if (inBox && found)
                Fail(line.where, "msgbox " + rest + " is given twice");
            found = found || inBox;
            continue;
        }
        if (!inBox)
            continue;
        auto number = std::find(std::begin(kNumbers), std::end(kNumbers), word);
        auto text = std::find(std::begin(kTexts), std::end(kTexts), word);
        if (number != std::end(kNumbers))
            numbers[number - std::begin(kNumbers)] = Int32(ParseNumber(rest, line.where, 0, 0x7FFF));
        else if (text != std::end(kTexts))
            texts[text - std::begin(kTexts)] = MacRomanText(rest, line.where);
        else
            Fail(line.where, "unknown line \"" + word + "\"");
    }
    if (!found)
        Fail(inWhere, "no msgbox " + std::to_string(inID) + " in " + inPath);
    if (texts[1].empty())
        Fail(inWhere, "msgbox " + std::to_string(inID) + " has no message");

    Bytes out;
    for (Int32 n : numbers)
        PutBE16(out, Uint16(n));
    out.resize(kMsgBoxHeaderSize, 0);
    for (const std::string& text : texts) {
        out.push_back(Uint8(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

typedef Bytes (*TMaker)(Uint32 inID, const std::string& inPath, const std::string& inWhere);

const struct {
    const char* name;
    TMaker maker;
} kMakers[] = {
    {"file", MakeFile},
    {"errors", MakeErrorTexts},
    {"tones", MakeTones},
    {"pixmap", MakePixmap},
    {"archive", MakeArchive},
    {"msgbox", MakeMsgBox},
};

// --- the manifest and the resource file

struct Item {
    Uint32 type;
    Uint32 id;
    Bytes data;
};

std::vector<Item> ReadManifest(const std::string& inPath)
{
    std::vector<Item> items;
    std::map<std::pair<Uint32, Uint32>, std::string> seen;
    for (const SourceLine& line : ReadLines(inPath, "rezbuild")) {
        std::istringstream in(line.text);
        std::string type, id, maker, source, extra;
        in >> type >> id >> maker >> source >> extra;
        if (source.empty() || !extra.empty())
            Fail(line.where, "expected TYPE ID MAKER SOURCE");
        if (type.size() != 4)
            Fail(line.where, "a type has four characters: \"" + type + "\"");
        Item item{ReadBE32(type.data()), ParseNumber(id, line.where, 1, 0x7FFFFFFF), {}};
        auto [at, added] = seen.emplace(std::make_pair(item.type, item.id), line.where);
        if (!added)
            Fail(line.where, type + " " + id + " is given at " + at->second + " already");
        auto m = std::find_if(std::begin(kMakers), std::end(kMakers),
                              [&](const auto& row) { return maker == row.name; });
        if (m == std::end(kMakers))
            Fail(line.where, "unknown maker \"" + maker + "\"");
        item.data = m->maker(item.id, Folder(inPath) + source, line.where);
        items.push_back(std::move(item));
    }
    return items;
}

// The resource file (URezFormat.h): the header, the items' bytes one after another, then the
// index with the types and ids in ascending order. Empty items have offset 0.
Bytes WriteRezFile(std::vector<Item> inItems)
{
    std::sort(inItems.begin(), inItems.end(),
              [](const Item& a, const Item& b) { return a.type != b.type ? a.type < b.type : a.id < b.id; });
    Bytes data;
    std::vector<Uint32> offsets;
    for (const Item& item : inItems) {
        offsets.push_back(item.data.empty() ? 0 : kRezHeadSize + Uint32(data.size()));
        data.insert(data.end(), item.data.begin(), item.data.end());
    }

    Bytes index(kRezIndexHeadSize, 0);
    WriteBE32(&index[kRezIndexOffset], kRezHeadSize + Uint32(data.size()));
    Uint32 typeCount = 0;
    for (size_t i = 0; i < inItems.size(); ) {
        size_t end = i;
        while (end < inItems.size() && inItems[end].type == inItems[i].type)
            end++;
        Bytes head(kRezTypeHeadSize, 0);
        WriteBE32(&head[kRezTypeCode], inItems[i].type);
        WriteBE32(&head[kRezTypeItemCount], Uint32(end - i));
        index.insert(index.end(), head.begin(), head.end());
        for (; i < end; i++) {
            Bytes record(kRezItemSize, 0);
            WriteBE32(&record[kRezItemID], inItems[i].id);
            WriteBE32(&record[kRezItemDataSize], Uint32(inItems[i].data.size()));
            WriteBE32(&record[kRezItemOffset], offsets[i]);
            index.insert(index.end(), record.begin(), record.end());
        }
        typeCount++;
    }
    WriteBE32(&index[kRezIndexTypeCount], typeCount);

    Bytes file(kRezHeadSize, 0);
    WriteBE32(&file[kRezHeadSig], kRezSignature);
    WriteBE16(&file[kRezHeadVersion], kRezVersion);
    WriteBE32(&file[kRezHeadIndexSize], Uint32(index.size()));
    WriteBE32(&file[kRezHeadDataSize], Uint32(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    file.insert(file.end(), index.begin(), index.end());
    return file;
}

// Written aside and then put in place, so that a failed run never leaves half a file.
void WriteOutput(const std::string& inPath, const Bytes& inBytes)
{
    std::string temp = inPath + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(inBytes.data()), std::streamsize(inBytes.size()));
        if (!out.flush())
            Fail("rezbuild", "cannot write " + temp);
    }
    std::remove(inPath.c_str());
    if (std::rename(temp.c_str(), inPath.c_str()) != 0)
        Fail("rezbuild", "cannot put " + temp + " in place of " + inPath);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rezbuild MANIFEST OUTPUT\n");
        return 2;
    }
    try {
        std::vector<Item> items = ReadManifest(argv[1]);
        Bytes file = WriteRezFile(items);
        WriteOutput(argv[2], file);
        std::printf("rezbuild: %u items, %u bytes in %s\n", unsigned(items.size()), unsigned(file.size()), argv[2]);
        return 0;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rezbuild: %s\n", e.what());
    }
    return 1;
}
