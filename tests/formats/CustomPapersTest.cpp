// The user settings file "CustomPapers.plist": custom papers and user presets side by side,
// unreadable files, two instances writing at once, and the move of older custom elements.

#include "FormatsTestSupport.h"

#include "formats/CCDCustomElementList.h"
#include "formats/CCDPaperFormats.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTUserSettingsFile.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThreadPool>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace formatstest;

namespace {

// A failed read marks the test as failed but does not end it, so the caller goes on with whatever
// map comes back.
QVariantMap fileContents(const QString &path)
{
    const PropertyList::ReadResult r = PropertyList::readFile(path);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.value.toMap();
}

// The assertion leaves this helper alone; the calling test continues even if the file could not be
// written.
void writeFile(const QString &path, const QVariantMap &root)
{
    ASSERT_TRUE(PropertyList::writeFile(root, PropertyList::Format::Xml, path));
}

// A paper with one fixed label, so that papers in these tests differ by their ID and nothing else.
CCDPaperFormatPtr paperNamed(const QString &id)
{
    auto p = std::make_shared<CCDPaperFormat>();
    p->setManufacturer(QStringLiteral("Me"));
    p->setId(id);
    p->setPaperSize(QStringLiteral("A4"));
    CCDLabelFormat l;
    l.setLabelType(3);
    l.setWidth(340);
    l.setHeight(340);
    p->addLabel(l);
    return p;
}

// The values are chosen to show what storing does to them: 340.157 and 116.2 change when narrowed
// to float, and the indent and units differ from the 0 they have after loading.
CCDSizePresetsPtr presetNamed(const QString &name, int type = 3)
{
    auto p = std::make_shared<CCDSizePresets>();
    p->setName(name);
    p->setDesignType(type);
    p->setWidth(340.157);
    p->setHeight(340.157);
    p->setInnerDiameter(116.2);
    p->setLeftIndent(5);
    p->setUnits(1);
    p->setFoldLines({{1.5, 0, 1.5, 340}});
    return p;
}

// Collects one entry of each dictionary in list order, so comparing the result checks order as
// well as content. An entry that is missing shows up as an empty string.
QStringList idsOf(const QVariantList &papers, const char *key)
{
    QStringList out;
    for (const QVariant &v : papers)
        out << v.toMap().value(QLatin1String(key)).toString();
    return out;
}

// The form is set first because the diameter setters depend on it. Size, outer diameter and hole
// are the same for all elements; the form, corner and inner diameter vary, and they decide the
// design type when the element is turned into a preset.
QVariantMap customElement(const QString &name, bool rectangular, double corner, double inner)
{
    QVariantMap e = CCDCustomElement::elementWithName(name);
    CCDCustomElement::setRectangular(e, rectangular);
    CCDCustomElement::setWidth(e, 200);
    CCDCustomElement::setHeight(e, 100);
    CCDCustomElement::setOuterDiameter(e, 150);
    CCDCustomElement::setHoleDiameter(e, 30);
    CCDCustomElement::setCornerRadius(e, corner);
    CCDCustomElement::setInnerDiameter(e, inner);
    return e;
}

} // namespace

// Papers and presets share one file but are saved by separate classes. Each save must replace its
// own list and carry over the other list, as well as keys that neither class knows.
TEST(CustomPapers, PapersAndPresetsKeepEachOthersKeys)
{
    SettingsScope settings;
    // A key that belongs to neither class, planted before the first save and looked for again
    // after the last.
    writeFile(settings.settingsPath(), {{"SomethingElse", 7}});
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paperNamed(QStringLiteral("One"))));
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("Mine"))));
    ASSERT_TRUE(CCDPaperFormats::insertCustomPaperFormat(paperNamed(QStringLiteral("Zero")), 0));
    QVariantMap root = fileContents(settings.settingsPath());
    EXPECT_EQ(root.value("SomethingElse").toInt(), 7);
    EXPECT_EQ(idsOf(root.value("FTCustomPaperFormats").toList(), "ID"), (QStringList{"Zero", "One"}));
    EXPECT_EQ(idsOf(root.value("UserSizePresets").toList(), "Name"), QStringList{"Mine"});

    // A fresh start reads both back.
    resetAllCaches();
    ASSERT_EQ(CCDPaperFormats::sharedCustomFormats().size(), 2);
    EXPECT_EQ(CCDPaperFormats::sharedCustomFormats().at(1)->idString(), QStringLiteral("One"));
    EXPECT_EQ(CCDPaperFormats::sharedCustomFormats().at(1)->labelAtIndex(0)->width(), 340);
    ASSERT_EQ(CCDSizePresets::userSizePresets().size(), 1);
    const CCDSizePresetsPtr back = CCDSizePresets::userSizePresets().first();
    // Dimensions go through float when stored, so the exact comparison holds only against a value
    // narrowed in the same way.
    EXPECT_EQ(back->getWidth(), double(float(340.157)));
    EXPECT_EQ(back->getInnerDiameter(), double(float(116.2)));
    EXPECT_EQ(back->getLeftIndent(), 0) << "indents are not stored";
    EXPECT_EQ(back->getUnits(), 0);
    EXPECT_EQ(back->foldLines(), (FTFoldLineList{{1.5, 0, 1.5, 340}}));

    // Removing, renaming and replacing keep the papers; the papers' changes keep the presets.
    ASSERT_TRUE(CCDPaperFormats::removeCustomPaperFormat(CCDPaperFormats::sharedCustomFormats().at(0)));
    // Name and design type together identify a preset, so these two with the same name are both
    // kept.
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("Same"), 3)));
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("Same"), 17)));
    CCDSizePresetsPtr wider = presetNamed(QStringLiteral("Same"), 17);
    wider->setWidth(400);
    // Replaces the stored preset that has the same name and type. The one of type 3 keeps its
    // width.
    ASSERT_TRUE(CCDSizePresets::saveUserPreset(wider));
    // The new name comes first, then the current name and the type.
    ASSERT_TRUE(CCDSizePresets::renameUserPreset(QStringLiteral("Renamed"), QStringLiteral("Mine"), 3));
    // Renaming a preset that does not exist counts as success and changes nothing.
    ASSERT_TRUE(CCDSizePresets::renameUserPreset(QStringLiteral("X"), QStringLiteral("Nobody"), 3));
    // Removes "Same" of type 3, leaving the wider one of type 17 that is checked below.
    ASSERT_TRUE(CCDSizePresets::removeUserPreset(QStringLiteral("Same"), 3));
    root = fileContents(settings.settingsPath());
    EXPECT_EQ(idsOf(root.value("FTCustomPaperFormats").toList(), "ID"), QStringList{"One"});
    const QVariantList presets = root.value("UserSizePresets").toList();
    EXPECT_EQ(idsOf(presets, "Name"), (QStringList{"Renamed", "Same"}));
    EXPECT_EQ(presets.at(1).toMap().value("Width").toDouble(), 400) << "only the preset of the argument's kind";
    EXPECT_EQ(presets.at(1).toMap().value("Design Type").toInt(), 17);
    EXPECT_EQ(root.value("SomethingElse").toInt(), 7);
}

// Reading the presets when there is no file yet writes one with an empty preset list. The key for
// papers is left out, so a missing list of papers can still be told from an empty one.
TEST(CustomPapers, LoadingPresetsCreatesTheFile)
{
    SettingsScope settings;
    EXPECT_TRUE(CCDSizePresets::userSizePresets().isEmpty());
    const QVariantMap root = fileContents(settings.settingsPath());
    EXPECT_TRUE(root.contains("UserSizePresets"));
    EXPECT_TRUE(root.value("UserSizePresets").toList().isEmpty());
    EXPECT_FALSE(root.contains("FTCustomPaperFormats"));
}

// Presets already stored as they would be written are read without writing the file again
// (a launch reads them); presets of an older form are stored anew.
TEST(CustomPapers, LoadingStoredPresetsLeavesTheFileAlone)
{
    SettingsScope settings;
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("Mine"))));
    // Tells whether the file was replaced by its inode number, which changes when a new file takes
    // the old one's place and does not depend on the resolution of time stamps. 0 stands for a
    // failed stat.
    const auto inode = [&] {
        struct stat s;
        return ::stat(QFile::encodeName(settings.settingsPath()).constData(), &s) == 0 ? s.st_ino : ino_t(0);
    };
    const ino_t written = inode();
    // Without this, two failed calls would both give 0 and the comparison below would pass with no
    // file at all.
    ASSERT_NE(written, ino_t(0));
    // Forgets the presets in memory, so the load that follows has to go to the file.
    resetAllCaches();
    ASSERT_TRUE(CCDSizePresets::loadUserPresets());
    ASSERT_EQ(CCDSizePresets::userSizePresets().size(), 1);
    EXPECT_EQ(inode(), written) << "the file was written again";
    EXPECT_EQ(idsOf(fileContents(settings.settingsPath()).value("UserSizePresets").toList(), "Name"), QStringList{"Mine"});
}

// A file that cannot be parsed may still hold the user's data, so each save must fail, report an
// error and leave the bytes untouched.
TEST(CustomPapers, AnUnreadableFileIsLeftAsItIsAndTheCallerTold)
{
    SettingsScope settings;
    // Cut off inside the first paper, with the array and dictionaries still open, so the parser
    // cannot accept it.
    const QByteArray damaged = "<?xml version=\"1.0\"?><plist><dict><key>FTCustomPaperFormats</key><array><dict>";
    {
        QFile f(settings.settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    // An older element waits in the preferences to be moved. Since the move cannot be written to
    // the damaged file, the element must not be dropped.
    QSettings().setValue("CustomDesignElementList", QVariantList{customElement("Old", false, 0, 0)});
    // The shared list may already have been loaded; after the reset it reads the preferences again
    // and sees the element stored above.
    CCDCustomElementList::resetForTesting();

    QString error;
    EXPECT_FALSE(CCDPaperFormats::addCustomPaperFormat(paperNamed(QStringLiteral("One")), &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the second failure has to supply a message of its own.
    error.clear();
    EXPECT_FALSE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("P")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CCDPaperFormats::saveCustomFormats());
    QFile f(settings.settingsPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, since even a repaired or reformatted file would count as a change.
    EXPECT_EQ(f.readAll(), damaged);
    // The older custom elements were not moved, so they are still there.
    EXPECT_EQ(QSettings().value("CustomDesignElementList").toList().size(), 1);
    EXPECT_EQ(CCDCustomElementList::getShared().count(), 1);
}

// Loading the presets turns older custom elements into presets, writes them to the file and then
// clears the preference they came from. Elements stored there afterwards belong to the dialog and
// must not be moved as well.
TEST(CustomPapers, OlderCustomElementsMoveIntoPresetsOnce)
{
    SettingsScope settings;
    const QVariantList older{customElement("Disc", false, 0, 0), customElement("Cover", true, 0, 10),
                             customElement("Spine", true, 3, 0), customElement("Card", true, 3, 10)};
    QSettings().setValue("CustomDesignElementList", older);
    CCDCustomElementList::resetForTesting();
    ASSERT_TRUE(CCDSizePresets::loadUserPresets());
    const QList<CCDSizePresetsPtr> presets = CCDSizePresets::userSizePresets();
    ASSERT_EQ(presets.size(), 4);
    // The design type follows from the element's form. Circular gives 3. For rectangular ones, a
    // plain corner with an inner diameter gives 4, a rounded corner without one gives 8, and a
    // rounded corner with one gives 18.
    const int kinds[] = {3, 4, 8, 18};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(presets[i]->getDesignType(), kinds[i]) << i;
    // The element was also given a width of 200, but that belongs to the rectangular form and is
    // ignored for a disc.
    EXPECT_EQ(presets[0]->getWidth(), 150) << "a circular element's size is its diameter";
    EXPECT_EQ(presets[1]->getInnerDiameter(), 0) << "covers keep no diameters";
    // The preset's inner diameter comes from the hole, 30, and not from the element's own inner
    // diameter of 10.
    EXPECT_EQ(presets[3]->getInnerDiameter(), 30) << "the hole diameter";
    EXPECT_EQ(presets[3]->getOuterDiameter(), 150);
    EXPECT_FALSE(QSettings().contains("CustomDesignElementList")) << "removed once the presets were written";
    EXPECT_EQ(fileContents(settings.settingsPath()).value("UserSizePresets").toList().size(), 4);

    // The dialog stores new custom elements; they stay, and are not moved again.
    QSettings().setValue("CustomDesignElementList", QVariantList{customElement("New", true, 0, 0)});
    CCDCustomElementList::resetForTesting();
    EXPECT_EQ(CCDCustomElementList::getShared().count(), 1);
    // Makes the next load read the file again, as a new start would, and so gives a second move
    // the chance to happen.
    CCDSizePresets::resetForTesting();
    ASSERT_TRUE(CCDSizePresets::loadUserPresets());
    // Still the four from before: "New" has not become a fifth preset.
    EXPECT_EQ(CCDSizePresets::userSizePresets().size(), 4);
    EXPECT_TRUE(QSettings().contains("CustomDesignElementList"));
    CCDCustomElementList::resetForTesting();
    EXPECT_EQ(CCDCustomElementList::getShared().count(), 1);
}

// Two older forms in one file: fold lines given by type and relative size, and papers that are
// still in the preferences. Both must be understood on reading and be in the current form after
// saving.
TEST(CustomPapers, OlderFormsAreReadAndStoredAnew)
{
    SettingsScope settings;
    // Presets with fold lines of the older form, and no papers in the file: those come from
    // the older preferences.
    const QVariantMap preset{{"Name", "Booklet"}, {"Design Type", 6}, {"Width", 400.0}, {"Height", 300.0},
                             {"Fold Lines", QVariantList{QVariantMap{{"Type", 1}, {"Size Type", 1}, {"Size", 0.5}}}}};
    writeFile(settings.settingsPath(), {{"UserSizePresets", QVariantList{preset}}});
    QSettings().setValue("FTCustomPaperFormats",
                         QVariantList{CCDPaperFormat::dictionaryFromPaperFormat(*paperNamed(QStringLiteral("Older")))});
    // The file exists but has no list of papers, and that is what makes the reader turn to the
    // preferences.
    ASSERT_EQ(CCDPaperFormats::sharedCustomFormats().size(), 1);
    EXPECT_EQ(CCDPaperFormats::sharedCustomFormats().first()->idString(), QStringLiteral("Older"));
    ASSERT_TRUE(CCDSizePresets::loadUserPresets());
    // The size 0.5 is a share of the width: 0.5 * 400 = 200, which gives a vertical line at x =
    // 200 over the full height of 300.
    EXPECT_EQ(CCDSizePresets::userSizePresets().first()->foldLines(), (FTFoldLineList{{200, 0, 200, 300}}));
    ASSERT_TRUE(CCDPaperFormats::saveCustomFormats());
    const QVariantMap root = fileContents(settings.settingsPath());
    EXPECT_EQ(idsOf(root.value("FTCustomPaperFormats").toList(), "ID"), QStringList{"Older"});
    const QVariantMap line =
        root.value("UserSizePresets").toList().first().toMap().value("Fold Lines").toList().first().toMap();
    EXPECT_EQ(line.value("X1").toDouble(), 200);
    // The old entries are replaced by coordinates and not kept beside them, so the line is not
    // converted a second time.
    EXPECT_FALSE(line.contains("Size"));
}

// What another instance wrote since this one last looked survives this one's next write:
// its additions stay, its removals hold, and this instance's own edits are kept.
TEST(CustomPapers, AnotherInstancesChangesSurviveAWholeListSave)
{
    SettingsScope settings;
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paperNamed(QStringLiteral("Kept"))));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paperNamed(QStringLiteral("Gone"))));
    ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(QStringLiteral("P"))));
    // The other instance removes "Gone", adds "Theirs" and a preset.
    QVariantMap root = fileContents(settings.settingsPath());
    QVariantList papers = root.value("FTCustomPaperFormats").toList();
    // Index 1 is "Gone", the second paper added above.
    papers.removeAt(1);
    papers.append(CCDPaperFormat::dictionaryFromPaperFormat(*paperNamed(QStringLiteral("Theirs"))));
    root.insert("FTCustomPaperFormats", papers);
    QVariantList presets = root.value("UserSizePresets").toList();
    QVariantMap theirPreset = presets.first().toMap();
    theirPreset.insert("Name", "Q");
    presets.append(theirPreset);
    root.insert("UserSizePresets", presets);
    // Written straight to the file, without going through the classes. Their lists in memory still
    // hold "Kept" and "Gone", as they would if another process had made the change.
    writeFile(settings.settingsPath(), root);
    // This instance edits its first paper in place and saves the whole list.
    CCDPaperFormats::sharedCustomFormats().first()->setId(QStringLiteral("Kept, edited"));
    // The save has three versions to reconcile: what was last read, what is in memory and what the
    // file holds now. Writing the list in memory as it stands would bring back "Gone" and lose
    // "Theirs".
    ASSERT_TRUE(CCDPaperFormats::saveCustomFormats());
    ASSERT_TRUE(CCDSizePresets::saveUserPresets());
    root = fileContents(settings.settingsPath());
    // "Kept" takes the edit made here, "Gone" stays removed because it was not edited here, and
    // "Theirs" is added.
    EXPECT_EQ(idsOf(root.value("FTCustomPaperFormats").toList(), "ID"), (QStringList{"Kept, edited", "Theirs"}));
    EXPECT_EQ(idsOf(root.value("UserSizePresets").toList(), "Name"), (QStringList{"P", "Q"}));
    // The list in memory takes on the merged result too, so a later save starts from the same two
    // papers.
    EXPECT_EQ(CCDPaperFormats::sharedCustomFormats().size(), 2);
}

// The file read ahead on the pool is what the next read gives while the file is as it was read;
// a file written since, or another path, is read anew; later reads read the file.
TEST(CustomPapers, AReadingMadeAheadIsTakenOnlyWhileTheFileIsUnchanged)
{
    SettingsScope settings;
    const QString path = settings.settingsPath();
    const auto presetsIn = [](const QVariantMap &root) {
        return idsOf(root.value("UserSizePresets").toList(), "Name");
    };
    // Builds the smallest root that can be recognised again, one preset with nothing but a name,
    // so each read shows which version of the file it came from.
    const auto storedWith = [](const QString &name) {
        const QVariantMap preset{{QStringLiteral("Name"), name}};
        return QVariantMap{{QStringLiteral("UserSizePresets"), QVariantList{preset}}};
    };
    QVariantMap root;

    writeFile(path, storedWith(QStringLiteral("First")));
    FTUserSettingsFile::readAhead();
    // The reading ahead must be finished before the test goes on; otherwise it could happen after
    // the next change to the file and there would be nothing stale to detect.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Ok);
    EXPECT_EQ(presetsIn(root), QStringList{"First"});

    // Written by another instance after the reading ahead.
    FTUserSettingsFile::readAhead();
    QThreadPool::globalInstance()->waitForDone();
    writeFile(path, storedWith(QStringLiteral("Written since")));
    // The reading made ahead still holds "First", so getting the newer name shows that the file
    // was checked before that reading was used.
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Ok);
    EXPECT_EQ(presetsIn(root), QStringList{"Written since"});

    // Removed since.
    FTUserSettingsFile::readAhead();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Missing);
    // The root still held the preset from the previous read, so a missing file has to clear it and
    // not just report its state.
    EXPECT_TRUE(root.isEmpty());

    // Read ahead from one path, then asked for another.
    writeFile(path, storedWith(QStringLiteral("Here")));
    const QString other = path + QStringLiteral(".other.plist");
    writeFile(other, storedWith(QStringLiteral("There")));
    FTUserSettingsFile::readAhead();
    QThreadPool::globalInstance()->waitForDone();
    // The file at the first path is unchanged, so the path itself must be part of the check.
    FTUserSettingsFile::setPathForTesting(other);
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Ok);
    EXPECT_EQ(presetsIn(root), QStringList{"There"});
    // Returns to the first path, which the next step and the end of the test rely on.
    FTUserSettingsFile::setPathForTesting(path);

    // A reading is taken once: the next read reads the file, whatever came before.
    FTUserSettingsFile::readAhead();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Ok);
    // With the file gone, a second use of the same reading would still give "Here". Missing shows
    // that it was used up by the read before.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(FTUserSettingsFile::read(&root), FTUserSettingsFile::State::Missing);
}

// Run as a child process by the test below: adds papers and presets to the settings file
// named in the environment, each change read, made and written under the file's lock.
TEST(CustomPapersChild, Writes)
{
    const QString path = qEnvironmentVariable("LUMORA_FORMATS_CHILD_SETTINGS");
    // In an ordinary run the variable is not set and the test skips itself, so it does not write
    // to a file that nobody prepared.
    if (path.isEmpty())
        GTEST_SKIP() << "run by CustomPapers.TwoInstancesWritingAtOnceLoseNothing";
    const QString tag = qEnvironmentVariable("LUMORA_FORMATS_CHILD_TAG");
    // Must come before the first access to papers or presets, so that the lists are loaded from
    // the file shared with the other process.
    FTUserSettingsFile::setPathForTesting(path);
    resetAllCaches();
    // Alternating papers and presets over 15 rounds gives 30 saves to the same file, enough for
    // the two processes to overlap. A failed save ends the loop and makes the process exit with an
    // error.
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(paperNamed(tag + QString::number(i))));
        ASSERT_TRUE(CCDSizePresets::saveAsUserPreset(presetNamed(tag + QString::number(i))));
    }
}

// Starts this test program twice as separate processes that write to one file at the same time. If
// a process read the file before the other's write and saved after it, an entry would be missing
// at the end.
TEST(CustomPapers, TwoInstancesWritingAtOnceLoseNothing)
{
    SettingsScope settings;
    QList<QProcess *> children;
    // Both processes are started before either is waited for; waiting inside this loop would run
    // them one after the other. The tags keep their names apart, a0 to a14 and b0 to b14.
    for (const QString &tag : {QStringLiteral("a"), QStringLiteral("b")}) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMORA_FORMATS_CHILD_SETTINGS", settings.settingsPath());
        env.insert("LUMORA_FORMATS_CHILD_TAG", tag);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Runs the same executable again, limited by the filter to the writing test, so this test
        // does not start itself over.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CustomPapersChild.Writes")});
        children << p;
    }
    for (QProcess *p : children) {
        // Allows a minute for each process, so a lock that is not released shows up as a failure
        // and not as a hang.
        ASSERT_TRUE(p->waitForFinished(60000));
        // Both output channels were merged above, so the message holds the full account of what
        // failed in the child.
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }
    const QVariantMap root = fileContents(settings.settingsPath());
    QStringList papers = idsOf(root.value("FTCustomPaperFormats").toList(), "ID");
    QStringList presets = idsOf(root.value("UserSizePresets").toList(), "Name");
    QStringList expected;
    for (const char *tag : {"a", "b"})
        for (int i = 0; i < 15; ++i)
            expected << QLatin1String(tag) + QString::number(i);
    // The order in the file depends on how the processes took turns. Sorting as text puts a10
    // before a2, which does no harm because both sides are sorted the same way. Comparing whole
    // lists also reveals duplicates.
    papers.sort();
    presets.sort();
    expected.sort();
    EXPECT_EQ(papers, expected);
    EXPECT_EQ(presets, expected);
}
