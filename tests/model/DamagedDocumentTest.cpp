/*
 * Puts a damaged project tree in front of the reader and checks only what must hold whatever the
 * damage: no crash, a page in every element, and a current index in range. One project of two
 * elements is built and written to a map once. Each of the 400 rounds then copies that map, lets
 * mutate replace a few values and reads the result with a fresh controller, so no damage carries
 * over between rounds.
 */
#include "ModelTestSupport.h"

#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTGroup.h"

#include <random>

using namespace modeltest;

namespace {

// Replaces one value somewhere in the tree by a value of another kind.
void mutate(QVariant &node, std::mt19937 &random, int depth = 0)
{
    const QVariant replacements[] = {QVariant(QStringLiteral("x")), QVariant(QVariantMap()), QVariant(QVariantList()),
                                     QVariant(QVariantList{QStringLiteral("a"), QVariantMap()}),
                                     QVariant(QStringLiteral("1e308")), QVariant(QStringLiteral("-5")),
                                     QVariant(QStringLiteral("Group")), QVariant(QStringLiteral("{{1, 2}, {-3, nan}}"))};
    auto replaceHere = [&] { node = replacements[random() % std::size(replacements)]; };
    if (node.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = node.toMap();
        // An empty map must be replaced here, since the draw below would take a remainder by zero.
        // The one in six chance lets damage strike inner nodes as well as leaves, and the depth
        // test bounds the descent.
        if (map.isEmpty() || random() % 6 == 0 || depth > 12) {
            replaceHere();
            return;
        }
        auto it = map.begin();
        std::advance(it, random() % map.size());
        mutate(it.value(), random, depth + 1);
        // toMap gave a copy, so the changed copy has to be stored back or the damage would be
        // lost.
        node = map;
    } else if (node.typeId() == QMetaType::QVariantList) {
        QVariantList list = node.toList();
        if (list.isEmpty() || random() % 6 == 0) {
            replaceHere();
            return;
        }
        mutate(list[qsizetype(random() % list.size())], random, depth + 1);
        node = list;
    } else {
        replaceHere();
    }
}

} // namespace

// Damaged documents read without crashing, and every design element read has a page.
TEST(DamagedDocument, MutatedProjectsReadSafely)
{
    TestFactoryScope factory(true);
    CFTDocumentController project;
    for (int e = 0; e < 2; ++e) {
        auto *element = new CFTADocument;
        element->addPage(2, 0, 0);
        element->AddObject(new TestBox(1, 2, 3, 4), 0, false, false);
        element->AddObject(new CFTGroup(FTComponentList{new TestBox, new CFTGroup(FTComponentList{new TestBox})}), 1,
                           true, false);
        element->AddObject(new TestBox, 0, true, true);
        element->AddLayoutGuideline(new CFTLayoutGuideline(kGuidelineVertical, 5), 0, false);
        element->setFoldLines({{1, 2, 3, 4}});
        project.AddDocument(element);
    }
    const QVariantMap root = writeRoot([&](CDDArchive &a) { project.Serialize(a); });

    std::mt19937 random(20261212);
    for (int round = 0; round < 400; ++round) {
        QVariant tree(root);
        // The limit is drawn anew at each check, so a round makes one to three mutations.
        for (int n = 0; n < 1 + int(random() % 3); ++n)
            mutate(tree, random);
        CFTDocumentController back;
        CDDArchive archive(false, kPackageInMemory);
        archive.Attach(tree.toMap());
        back.Serialize(archive);
        for (CFTCoreDoc *element : back.documents)
            ASSERT_GE(element->getSidesCount(false), 1) << round;
        // With no elements no index could be below the size, so the check is skipped.
        if (!back.documents.empty()) {
            ASSERT_LT(back.currentIndex, back.documents.size()) << round;
        }
    }
}
