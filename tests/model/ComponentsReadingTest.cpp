/*
 * Feeds damaged records to CFTComponent::SerializeFromArchive and uses whatever comes back. For
 * each class name and each bad value it builds a record whose listed keys hold that value, reads
 * it, then draws, rewrites and deletes the resulting components. A crash is the main failure
 * looked for; the one expectation at the end checks that some components were read at all.
 */
#include "ComponentsTestSupport.h"

// Damaged records of every component class read without a crash: each key holds a value of
// the wrong kind, an empty value, or nonsense.
TEST(ComponentsReading, DamagedRecordsNeverCrash)
{
    // Has to live through the loops below, as the factory needs these registrations to turn a
    // class name into an object.
    componentstest::ComponentClassesScope classes;
    const char *classes_[] = {"Square Field", "Separator", "Text", "Circle Text", "Picture", "Address Text",
                              "Counter Field", "File Field", "Extended Text", "Smart Field", "Filled Square Field",
                              "IPhoto Title", "Aperture Title", "Photos Title"};
    const char *keys[] = {"Bounds", "Angle", "Component Type", "Side Count", "Curve Radius", "Filling Mode",
                          "FT Picture", "Opacity", "Mask", "Picture", "Data Ref", "Picture Mask", "Mask Data Ref",
                          "Place Mode", "Tile Scale", "Has SrcRect", "SrcRectX", "SrcRectWidth", "DataArray",
                          "Text Storage 2", "Label", "Horizontal Alignment", "Object Representation",
                          "Text Category", "Field Mode", "Enabled", "Data Format", "Version", "Start Number",
                          "Increment", "Digits Count", "File Name", "NumberField", "Encoding", "Delimiter",
                          "Text Rotation Angle", "Extended Text ID", "Next Extended Text ID",
                          "Previous Extended Text ID", "Blocks", "Text Hyphenation", "Inset Offset"};
    // The long number does not fit into 64 bits. The byte array is given its length of 9 because
    // its first byte is zero, which would otherwise end the string.
    const QVariant values[] = {
        QVariant(QStringLiteral("nonsense")),
        QVariant(QString()),
        QVariant(QStringLiteral("-99999999999999999999")),
        QVariant(QVariantList{QStringLiteral("a"), QVariantMap{}}),
        QVariant(QVariantMap{{QStringLiteral("Class ID"), QStringLiteral("Filled Square Field")}}),
        QVariant(QByteArray("\x00\x01garbage", 9)),
    };
    int read = 0;
    for (const char *name : classes_) {
        for (const QVariant &value : values) {
            QVariantMap record;
            record.insert(QStringLiteral("Class ID"), QString::fromLatin1(name));
            for (const char *key : keys)
                record.insert(QString::fromLatin1(key), value);
            // Set after the loop to replace the bad value it put there, so the record has a plain
            // version number and the damage lies in other keys.
            record.insert(QStringLiteral("Version"), QStringLiteral("2"));
            CDDArchive archive = modeltest::readingArchive(record);
            FTComponentList list;
            CFTComponent::SerializeFromArchive(archive, &list, nullptr);
            // A record may yield no component, so the loop insists on none. The list holds bare
            // pointers, and the test deletes them itself.
            for (CFTComponent *c : list) {
                // Everything read can be drawn and written again.
                componentstest::render(40, 40, [&](CDDDrawer &d) { c->Draw(&d, true, false, false); });
                componentstest::recordOf(*c);
                ++read;
                delete c;
            }
        }
    }
    // Guards against an empty pass: if the factory turned down every record, nothing above would
    // have been drawn or written.
    EXPECT_GT(read, 0);
}
