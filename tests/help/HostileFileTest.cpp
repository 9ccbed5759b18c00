// Damaged and hostile help files: refused or read in part, never a crash or a hang.
#include "HelpFixture.h"

#include "runtime/help/ChmArchive.h"
#include "runtime/help/HelpFile.h"
#include "runtime/help/HelpSearch.h"

#include <QRandomGenerator>

using rt::help::checkChmStructure;
using rt::help::ChmArchive;

namespace {

// The little-endian number at an offset of the bytes; 0 (and a failure) when
// the bytes end before it. Read byte by byte: GCC's bounds analysis under the
// sanitizers refuses wider copies out of a QByteArray's data.
template <typename T> T numberAt(const QByteArray& bytes, qint64 at)
{
    if (at < 0 || at + qint64(sizeof(T)) > bytes.size()) {
        ADD_FAILURE() << "no number at " << at << " of " << bytes.size() << " bytes";
        return 0;
    }
    T v = 0;
    for (qint64 i = qint64(sizeof(T)) - 1; i >= 0; --i)
        v = T(v << 8 | T(quint8(bytes.at(at + i))));
    return v;
}

// The built help file's bytes with the places of its structure.
struct Layout {
    QByteArray bytes = test::readFile(test::builtHelpFile());
    qint64 itsp = qint64(numberAt<quint64>(bytes, 0x48));
    quint32 blockLen = numberAt<quint32>(bytes, itsp + 0x10);
    qint64 chunk0 = itsp + 0x54;

    void put32(QByteArray& b, qint64 at, quint32 v) const
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i) & 0xff);
    }
    // The offset of a section-0 object's data, found by its name in the directory.
    qint64 objectData(const QByteArray& name) const;
};

qint64 Layout::objectData(const QByteArray& name) const
{
    const qint64 at = bytes.indexOf(name, chunk0);
    EXPECT_GT(at, 0) << name.toStdString();
    qint64 pos = at + name.size();
    const auto encint = [&] {
        quint64 v = 0;
        for (;;) {
            const auto c = static_cast<unsigned char>(bytes.at(pos++));
            v = v << 7 | (c & 0x7f);
            if (!(c & 0x80))
                return v;
        }
    };
    encint(); // space
    const quint64 start = encint();
    const quint64 dataOffset = numberAt<quint64>(bytes, 0x58);
    return qint64(dataOffset + start);
}

QString refusal(const QByteArray& bytes)
{
    return checkChmStructure(bytes);
}

TEST(HostileHelpFile, TheBuiltFileIsSound)
{
    Layout l;
    EXPECT_EQ(refusal(l.bytes), QString());
}

TEST(HostileHelpFile, DamagedStructuresAreRefusedBeforeTheLibraryWalksThem)
{
    Layout l;
    const QByteArray resetTable = "::DataSpace/Storage/MSCompressed/Transform/"
                                  "{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable";
    const qint64 reset = l.objectData(resetTable);
    const qint64 control = l.objectData("::DataSpace/Storage/MSCompressed/ControlData");
    const struct {
        const char* what;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"not a help file", [](QByteArray& b) { b = "<html>Это не файл справки</html>"; }},
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"cut short", [&](QByteArray& b) { b.truncate(l.chunk0 + 100); }},
        {"directory past the end", [&](QByteArray& b) { l.put32(b, 0x48, quint32(b.size() + 10)); }},
        {"huge chunk size", [&](QByteArray& b) { l.put32(b, l.itsp + 0x10, 0x7fffffff); }},
        {"chunk count past the directory", [&](QByteArray& b) { l.put32(b, l.itsp + 0x2c, 0x100000); }},
        // The listing chunk names itself as the next one: an endless listing.
        {"listing loop", [&](QByteArray& b) { l.put32(b, l.chunk0 + 16, 0); }},
        // An index chunk whose only entry leads back to itself.
        {"index loop",
         [&](QByteArray& b) {
             l.put32(b, l.itsp + 0x1c, 0);
             b.replace(l.chunk0, 4, "PMGI");
             const QByteArray entry("\x01/\x00", 3);
             b.replace(l.chunk0 + 8, entry.size(), entry);
             l.put32(b, l.chunk0 + 4, l.blockLen - 8 - quint32(entry.size()));
         }},
        {"entry name past its chunk",
         [&](QByteArray& b) {
             b[l.chunk0 + 20] = char(0x84); // a name length of 0x200+ bytes in the first entry
             b[l.chunk0 + 21] = char(0x7f);
         }},
        {"zero decompression block", [&](QByteArray& b) { l.put32(b, reset + 32, 0); }},
        {"huge decompression block", [&](QByteArray& b) { l.put32(b, reset + 36, 0x100); }},
        {"window not a power of two", [&](QByteArray& b) { l.put32(b, control + 16, 3); }},
        {"no windows per reset", [&](QByteArray& b) { l.put32(b, control + 20, 0); }},
        {"block count past the table", [&](QByteArray& b) { l.put32(b, reset + 4, 0x10000000); }},
    };
    for (const auto& c : cases) {
        QByteArray b = l.bytes;
        c.damage(b);
        EXPECT_NE(refusal(b), QString()) << c.what;
        // And the reader refuses the file, with a reason.
        test::ScopedWorkDir dir;
        test::writeFile(dir.file(u"bad.chm"_s), b);
        ChmArchive archive;
        EXPECT_FALSE(archive.open(dir.file(u"bad.chm"_s))) << c.what;
        EXPECT_FALSE(archive.error().isEmpty()) << c.what;
    }
}

// Bytes changed at random all over the file: whatever opens is read in full
// (contents, index, map, every topic, the search) without a crash or a hang.
TEST(HostileHelpFile, RandomDamageNeverCrashes)
{
    Layout l;
    test::ScopedWorkDir dir;
    const QString path = dir.file(u"fuzz.chm"_s);
    QRandomGenerator random(17);
    int opened = 0;
    for (int round = 0; round < 40; ++round) {
        QByteArray b = l.bytes;
        const int changes = 1 + int(random.bounded(6));
        for (int i = 0; i < changes; ++i) {
            // Mostly the headers and the directory, sometimes the content.
            const qint64 limit = random.bounded(3) ? l.chunk0 + l.blockLen : b.size();
            b[random.bounded(limit)] = char(random.bounded(256));
        }
        test::writeFile(path, b);
        rt::help::HelpFile file;
        if (!file.open(path))
            continue;
        ++opened;
        for (const QString& topic : file.topics())
            file.topicHtml(topic);
        rt::help::HelpSearch(file).find(u"карточка"_s);
    }
    EXPECT_GT(opened, 0);
}

TEST(HostileHelpFile, ReadsAreCapped)
{
    ChmArchive archive;
    ASSERT_TRUE(archive.open(test::builtHelpFile())) << archive.error().toStdString();
    const QByteArray whole = archive.read("/topics/card.htm");
    ASSERT_GT(whole.size(), 100);
    EXPECT_EQ(archive.read("/topics/card.htm", 100), whole.left(100));
    EXPECT_TRUE(archive.read("/no/such.htm").isEmpty());
    EXPECT_FALSE(archive.contains(QByteArray(4000, 'a')));
}

} // namespace
