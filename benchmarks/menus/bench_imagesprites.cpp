// Importing a 2048 x 2048 image as sprites with a palette made from the image
// (16,384 pieces), with none, half or all of the pieces repeating an earlier
// one in some orientation. The floor hashes the eight orientations of every
// piece once and writes every unique sprite once; our time also snaps the
// image to Next colours, indexes it, looks the repeats up and fills the bank
// and its palette. The time with the PNG decode is printed beside it.

#include "menus/formats/imagepieces.h"
#include "menus/formats/imagespriteimport.h"
#include "model/project.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int Side = 2048;
constexpr int Across = Side / 16;
constexpr int Pieces = Across * Across;
constexpr int PieceBytes = 256;
constexpr int Runs = 3;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

template<typename F> qint64 best(int runs, F&& f)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i)
        result = std::min(result, f());
    return result;
}

// Next colours: every channel a multiple of 32.
QRgb colour(int n)
{
    return qRgb((n & 7) * 32, (n >> 3 & 7) * 32, (n >> 6 & 3) * 64);
}

// The test image as indexes, with which pieces are new: repeats percent of
// the pieces after the first are an earlier new piece in a random orientation.
struct Sheet
{
    std::vector<uchar> indexes = std::vector<uchar>(size_t(Side) * Side);
    std::vector<bool> unique = std::vector<bool>(Pieces);
    int uniqueCount = 0;

    explicit Sheet(int repeats)
    {
        QRandomGenerator random(uint(repeats) + 1);
        std::vector<int> uniques;
        std::array<uchar, PieceBytes> piece;
        std::array<uchar, PieceBytes> turned;
        for (int p = 0; p < Pieces; ++p) {
            const bool repeat = p > 0 && int(random.bounded(100)) < repeats;
            if (repeat) {
                const int from = uniques[size_t(random.bounded(int(uniques.size())))];
                read(from, piece.data());
                ImagePieces::orient(piece.data(), random.bounded(8), turned.data());
            } else {
                for (uchar& byte : turned)
                    byte = uchar(random.bounded(256));
                uniques.push_back(p);
                unique[size_t(p)] = true;
            }
            write(p, turned.data());
        }
        uniqueCount = int(uniques.size());
    }

    void read(int p, uchar* out) const
    {
        for (int y = 0; y < 16; ++y)
            std::memcpy(out + y * 16, &indexes[size_t((p / Across * 16 + y) * Side + p % Across * 16)], 16);
    }

    void write(int p, const uchar* in)
    {
        for (int y = 0; y < 16; ++y)
            std::memcpy(&indexes[size_t((p / Across * 16 + y) * Side + p % Across * 16)], in + y * 16, 16);
    }

    QImage image() const
    {
        QImage result(Side, Side, QImage::Format_RGB32);
        for (int y = 0; y < Side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < Side; ++x)
                line[x] = colour(indexes[size_t(y) * Side + size_t(x)]);
        }
        return result;
    }
};

// Eight SHA-1s of every piece and one copy of every unique piece.
qint64 floorTime(const Sheet& sheet)
{
    std::vector<char> sprites(size_t(sheet.uniqueCount) * PieceBytes);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    std::array<uchar, PieceBytes> piece;
    std::array<uchar, PieceBytes> turned;
    char sink = 0;
    QElapsedTimer timer;
    timer.start();
    size_t written = 0;
    for (int p = 0; p < Pieces; ++p) {
        sheet.read(p, piece.data());
        for (int k = 0; k < 8; ++k) {
            ImagePieces::orient(piece.data(), k, turned.data());
            sha1.reset();
            sha1.addData(QByteArrayView(reinterpret_cast<const char*>(turned.data()), PieceBytes));
            sink = char(sink ^ sha1.result().at(0));
        }
        if (sheet.unique[size_t(p)]) {
            std::memcpy(sprites.data() + written, piece.data(), PieceBytes);
            written += PieceBytes;
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (sink == 1 && sprites.empty())
        std::printf(" ");
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    std::printf("%8s %8s %12s %12s %8s %16s\n", "repeats", "sprites", "ours ms", "floor ms", "ratio",
                "with decode ms");
    for (int repeats : { 0, 50, 100 }) {
        const Sheet sheet(repeats);
        const QImage image = sheet.image();
        const QString file = dir.filePath(QString("sheet_%1.png").arg(repeats));
        if (!image.save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }

        int sprites = 0;
        const qint64 ours = best(Runs, [&] {
            Project project;
            QElapsedTimer timer;
            timer.start();
            const QPointer<SpriteBank> bank = ImageSpriteImport::fromImage(project, "sheet", image);
            const qint64 elapsed = timer.nsecsElapsed();
            sprites = bank->spriteCount();
            return elapsed;
        });
        if (sprites != sheet.uniqueCount)
            std::fprintf(stderr, "expected %d sprites, got %d\n", sheet.uniqueCount, sprites);

        const qint64 floor = best(Runs, [&] { return floorTime(sheet); });
        const qint64 decoded = best(1, [&] {
            Project project;
            QElapsedTimer timer;
            timer.start();
            ImageSpriteImport::run(project, nullptr, file, ImageSpriteImport::ImagePalette, QUuid());
            return timer.nsecsElapsed();
        });

        std::printf("%7d%% %8d %12.2f %12.2f %8.2f %16.2f\n", repeats, sprites, ms(ours), ms(floor),
                    double(ours) / double(std::max<qint64>(floor, 1)), ms(decoded));
    }
    return 0;
}
