// What the built programs link: libraries that only some features need are opened when first
// used, so neither a launch of Lumora nor a thumbnail by Lumorapeek loads them. Read from the
// programs' own dynamic sections (their DT_NEEDED entries).

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <elf.h>

#include <cstring>

namespace {

template<typename T>
bool readAt(const uchar *file, qint64 size, quint64 offset, T *out)
{
    if (offset > quint64(size) || quint64(size) - offset < sizeof(T))
        return false;
    std::memcpy(out, file + offset, sizeof(T));
    return true;
}

// The DT_NEEDED names of a 64-bit ELF file; an error when it is not one.
QStringList neededLibraries(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const qint64 size = file.size();
    const uchar *bytes = file.map(0, size);
    Elf64_Ehdr header;
    if (!bytes || !readAt(bytes, size, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64) {
        *error = QStringLiteral("not a 64-bit ELF file");
        return {};
    }
    QList<Elf64_Phdr> segments;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!readAt(bytes, size, header.e_phoff + quint64(i) * header.e_phentsize, &segment)) {
            *error = QStringLiteral("damaged program headers");
            return {};
        }
        segments.append(segment);
    }
    auto fileOffset = [&](quint64 address) -> quint64 {
        for (const Elf64_Phdr &s : segments) {
            if (s.p_type == PT_LOAD && address >= s.p_vaddr && address < s.p_vaddr + s.p_filesz)
                return s.p_offset + (address - s.p_vaddr);
        }
        return quint64(size);
    };
    QList<quint64> needed;
    quint64 strings = quint64(size);
    for (const Elf64_Phdr &s : segments) {
        if (s.p_type != PT_DYNAMIC)
            continue;
        for (quint64 at = s.p_offset; at + sizeof(Elf64_Dyn) <= s.p_offset + s.p_filesz; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!readAt(bytes, size, at, &entry) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag == DT_NEEDED)
                needed.append(entry.d_un.d_val);
            else if (entry.d_tag == DT_STRTAB)
                strings = fileOffset(entry.d_un.d_ptr);
        }
    }
    QStringList names;
    for (quint64 offset : needed) {
        if (strings >= quint64(size) || offset >= quint64(size) - strings) {
            *error = QStringLiteral("damaged dynamic section");
            return {};
        }
        const char *name = reinterpret_cast<const char *>(bytes + strings + offset);
        names.append(QString::fromLatin1(name, qsizetype(strnlen(name, size_t(quint64(size) - strings - offset)))));
    }
    return names;
}

TEST(LinkedLibraries, NeitherProgramLinksTheLibrariesOnlySomeFeaturesNeed)
{
    const QStringList openedOnFirstUse{QStringLiteral("libhunspell"), QStringLiteral("libhyphen."),
                                       QStringLiteral("libqrencode."), QStringLiteral("libiec16022."),
                                       QStringLiteral("libplist"), QStringLiteral("libQt6Network"),
                                       QStringLiteral("libQt6PrintSupport")};
    for (const char *program : {LUMORA_PROGRAM_PATH, LUMORAPEEK_PATH}) {
        QString error;
        const QStringList needed = neededLibraries(QString::fromLocal8Bit(program), &error);
        ASSERT_TRUE(error.isEmpty()) << program << ": " << error.toStdString();
        // The reading itself works: both programs need Qt.
        EXPECT_TRUE(needed.contains(QStringLiteral("libQt6Core.so.6"))) << program << ": " << needed.join(u' ').toStdString();
        for (const QString &library : needed) {
            for (const QString &prefix : openedOnFirstUse)
                EXPECT_FALSE(library.startsWith(prefix)) << program << " links " << library.toStdString();
        }
    }
    // The thumbnailer reads SVG pictures through the SVG module (the program's icons need Qt Svg
    // at every launch anyway).
    QString error;
    const QStringList peek = neededLibraries(QStringLiteral(LUMORAPEEK_PATH), &error);
    EXPECT_FALSE(peek.contains(QStringLiteral("libQt6Svg.so.6"))) << peek.join(u' ').toStdString();
}

} // namespace
