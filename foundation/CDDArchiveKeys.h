/*
 * Supplies the strings that model objects hand to CDDArchive's SetData and GetData as dictionary
 * keys, plus the suffixes and the reserved file name the archive works with itself. Writer and
 * reader meet only through the string, which is compared character by character, case and spaces
 * included. A key that does not match raises no error: the getter answers false and the target
 * keeps the value it had. Identifiers can therefore be renamed, but a changed string cuts off the
 * entries already saved under it. Keys used at one archive level share one dictionary, so two
 * values there must not use the same string.
 */
#pragma once

// The keys of the document archive, exactly as documents store them (misspellings included).
// Each is named key_ and a short identifier.

// The archive's own keys.
inline constexpr const char key_bundleVersion[] = "Bundle Version";
// Sits in the same dictionary as the object's own values. The entry is a name from classStringKeys
// rather than the number, so the identifier given to SetClassID is translated through that table
// in both directions.
inline constexpr const char key_ClassID[] = "Class ID";
// Readers must allow for its absence, because a kind without a key string is saved without this
// entry. GetDocumentType then answers false and leaves the caller's value alone.
inline constexpr const char key_DocumentType[] = "Document Type";

// Forms the archive makes from a key: the default text of a text value and the live-link
// data of a picture ("<key>-LinkBack"), and the document's own file inside a package.
inline constexpr const char key_DefValueSuffix[] = "::DefValue";
// Carries no separator: the picture code joins the key, '-' and this suffix, while "::DefValue"
// brings its own colons. A picture stored under "Picture" has its link data under
// "Picture-LinkBack". When written, that entry is a file name in a document package and raw data
// in memory; reading accepts either.
inline constexpr const char key_LinkBackSuffix[] = "LinkBack";
// isPlainPackageName refuses exactly this name, and both addPackageEntry and packageFilePath ask
// it first. A picture called "doc.thread" gets an empty answer instead of taking the place of the
// document's own data, and a stored reference to that name yields no path.
inline constexpr const char kDocumentThreadFileName[] = "doc.thread";

// Project root (CFTDocumentController)
inline constexpr const char key_CDPages[] = "Orbisette Pages";
inline constexpr const char key_CDCurrentPageNumber[] = "Current Page Number";

// Cocoa document
inline constexpr const char key_PrefferedPaperID[] = "Preffered Paper ID";
inline constexpr const char key_ShowLayoutElements[] = "Show Layout Elements";

// CFTCoreDoc
inline constexpr const char key_IgnoreMasterPage[] = "Ignore Master Page";
inline constexpr const char key_IndexMasterPage[] = "Index Master Page";
inline constexpr const char key_DocumentMasterPages[] = "Document Master Pages";
inline constexpr const char key_Comment[] = "Comment";
inline constexpr const char key_Note[] = "Note";
inline constexpr const char key_PageOrientation[] = "Page Orientation";
inline constexpr const char key_RightPageMargin[] = "Right Page Margin";
inline constexpr const char key_LeftPageMargin[] = "Left Page Margin";
inline constexpr const char key_BottomPageMargin[] = "Bottom Page Margin";
inline constexpr const char key_TopPageMargin[] = "Top Page Margin";
inline constexpr const char key_DocumentContents[] = "Document Contents";
inline constexpr const char key_Page[] = "Page";
inline constexpr const char key_CustomLayout[] = "Custom Layout";
inline constexpr const char key_PredefinedLayout[] = "Predefined Layout";
inline constexpr const char key_PredefFoldY2[] = "PredefFoldY2";
inline constexpr const char key_PredefFoldX2[] = "PredefFoldX2";
inline constexpr const char key_PredefFoldY1[] = "PredefFoldY1";
inline constexpr const char key_PredefFoldX1[] = "PredefFoldX1";
// The stored string itself begins with "key_", unlike neighbours such as "FoldLineLeft". Dropping
// the prefix would leave the fold lines of saved documents unread.
inline constexpr const char key_FoldLinesArray[] = "key_FoldLinesArray";
inline constexpr const char key_FoldLineLeft[] = "FoldLineLeft";
inline constexpr const char key_OuterDiameter[] = "OuterDiameter";
inline constexpr const char key_InnerDiameterLarge[] = "InnerDiameterLarge";
inline constexpr const char key_AutoLayout[] = "AutoLayout";
inline constexpr const char key_VSpace[] = "VSpace";
inline constexpr const char key_HSpace[] = "HSpace";
// A different entry from "Left Page Margin" above, so both can stand in one dictionary without
// overwriting each other.
inline constexpr const char key_LeftMargin[] = "LeftMargin";
inline constexpr const char key_TopMargin[] = "TopMargin";
inline constexpr const char key_CornerRadius[] = "CornerRadius";
inline constexpr const char key_IsEllipse[] = "Is Ellipse";
inline constexpr const char key_Rows[] = "Rows";
inline constexpr const char key_Columns[] = "Columns";
inline constexpr const char key_BackgroundFile[] = "Background File";
// Written without a space, whereas "Page Width" and "Page Height" have one. Both styles occur in
// this list, so the spelling of one key cannot be inferred from another.
inline constexpr const char key_PageSize[] = "PageSize";
inline constexpr const char key_Category[] = "Category";
inline constexpr const char key_Description[] = "Description";
inline constexpr const char key_ID[] = "ID";
inline constexpr const char key_Manufacturer[] = "Manufacturer";
inline constexpr const char key_Units[] = "Units";
inline constexpr const char key_PaperColor[] = "Paper Color";
inline constexpr const char key_Horizontal[] = "Horizontal";
inline constexpr const char key_PrintableCardSizeY[] = "Printable Card Size Y";
inline constexpr const char key_PrintableCardSizeX[] = "Printable Card Size X";
inline constexpr const char key_CardHeight[] = "Card Height";
inline constexpr const char key_CardWidth[] = "Card Width";
inline constexpr const char key_BackSide[] = "Back Side";
inline constexpr const char key_FrontSide[] = "Front Side";
inline constexpr const char key_BackComponents[] = "Back Components";
inline constexpr const char key_Components[] = "Components";
inline constexpr const char key_LayoutGuidelines[] = "Layout Guidelines";
inline constexpr const char key_DefaultSettingsText[] = "Default Settings Text";
inline constexpr const char key_DefaultSettings[] = "Default Settings";
inline constexpr const char key_PageHeight[] = "Page Height";
inline constexpr const char key_PageWidth[] = "Page Width";

// CFTADocument
inline constexpr const char key_IsWrap[] = "IsWrap";
inline constexpr const char key_PredefMargineOuterDiameter[] = "PredefMargineOuterDiameter";
inline constexpr const char key_PredefMargineInnerDiameter[] = "PredefMargineInnerDiameter";
inline constexpr const char key_SkewLength[] = "SkewLength";
inline constexpr const char key_SkewHeight[] = "SkewHeight";
inline constexpr const char key_RightHeightIndent[] = "RightHeightIndent";
inline constexpr const char key_RightIndent[] = "RightIndent";
inline constexpr const char key_LeftHeightIndent[] = "LeftHeightIndent";
inline constexpr const char key_LeftIndent[] = "LeftIndent";
inline constexpr const char key_PresetName[] = "Preset Name";
inline constexpr const char key_PaperFormatName[] = "Paper Format Name";

// CFTComponent
inline constexpr const char key_ShadowBlurRadius[] = "Shadow Blur Radius";
inline constexpr const char key_ShadowColor[] = "Shadow Color";
inline constexpr const char key_ShadowVerticalOffset[] = "Shadow Vertical Offset";
inline constexpr const char key_ShadowHorizontalOffset[] = "Shadow Horizontal Offset";
inline constexpr const char key_TextWrappingInset[] = "Text Wrapping Inset";
// The lower-case "w" matters: "Text Wrapping Inset" just above has a capital, and the dictionary
// lookup distinguishes case.
inline constexpr const char key_Textwrapping[] = "Text wrapping";
inline constexpr const char key_FlipY[] = "FlipY";
inline constexpr const char key_FlipX[] = "FlipX";
inline constexpr const char key_GradientWidth[] = "Gradient Width";
inline constexpr const char key_GradientRadius[] = "Gradient Radius";
inline constexpr const char key_GradientRadialOffset[] = "Gradient Radial Offset";
inline constexpr const char key_GradientRadialAngle[] = "Gradient Radial Angle";
inline constexpr const char key_GradientOffset[] = "Gradient Offset";
inline constexpr const char key_GradientAngle[] = "Gradient Angle";
inline constexpr const char key_GradientSecondColor[] = "Gradient Second Color";
inline constexpr const char key_GradientFirstColor[] = "Gradient First Color";
inline constexpr const char key_FillType[] = "Fill Type";
inline constexpr const char key_PenWidth[] = "Pen Width";
inline constexpr const char key_OutlineColor[] = "Outline Color";
inline constexpr const char key_Stroke[] = "Stroke";
inline constexpr const char key_FillBackground[] = "Fill Background";
inline constexpr const char key_Color[] = "Color";
inline constexpr const char key_Angle[] = "Angle";
inline constexpr const char key_Bounds[] = "Bounds";

// CFTDefComponentText
inline constexpr const char key_Shadow[] = "Shadow";
inline constexpr const char key_Font[] = "Font";
// Doubles as the fallback for texts: GetTextData looks here when it finds nothing under another
// key, "Label" excepted. An empty text is saved as "Text Storage::DefValue" instead, so the
// absence of this key alone does not mean that no text was stored.
inline constexpr const char key_TextStorage[] = "Text Storage";
inline constexpr const char key_TextColor[] = "Text Color";
inline constexpr const char key_BackColor[] = "Background Color";

// CFTBoxField
inline constexpr const char key_CurveRadius[] = "Curve Radius";
inline constexpr const char key_SideCount[] = "Side Count";
inline constexpr const char key_ComponentType[] = "Component Type";

// CFTFilledBasicShape
inline constexpr const char key_FTPicture[] = "FT Picture";
inline constexpr const char key_FillingMode[] = "Filling Mode";

// CFTText
inline constexpr const char key_LineNumber[] = "Line Number";
inline constexpr const char key_DontAutoResize[] = "Dont AutoResize";
// Exempt from the fallback to "Text Storage". Otherwise an object saved with a text but no label
// would get its text back as the label.
inline constexpr const char key_Label[] = "Label";
inline constexpr const char key_ObjectRepresentation[] = "Object Representation";

// CFTTextExt
inline constexpr const char key_NeedAutoadjustTabtops[] = "Need Autoadjust Tabtops";
inline constexpr const char key_NextExtendedTextID[] = "Next Extended Text ID";
inline constexpr const char key_PreviousExtendedTextID[] = "Previous Extended Text ID";
// Saved identifiers are matched to objects through the table behind forSerializeTextExt, which the
// whole archive tree shares. They must therefore be unique across the tree, not just within one
// level.
inline constexpr const char key_ExtendedTextID[] = "Extended Text ID";
inline constexpr const char key_TextHyphenation[] = "Text Hyphenation";
inline constexpr const char key_IsVerticalText[] = "Is Vertical Text";

// CFTCircleText
inline constexpr const char key_DelimiterString[] = "Delimiter String";
inline constexpr const char key_FormatString[] = "Format String";
inline constexpr const char key_CircleTextIsInverted[] = "Circle Text Is Inverted";
inline constexpr const char key_TextRotationAngle[] = "Text Rotation Angle";

// CFTAddressText
inline constexpr const char key_FieldMode[] = "Field Mode";
inline constexpr const char key_Enabled[] = "Enabled";
inline constexpr const char key_TextCategory[] = "Text Category";
inline constexpr const char key_IsPreferred[] = "Is Preferred";
inline constexpr const char key_AddressSource[] = "Address Source";
inline constexpr const char key_AddressPanelToFrom[] = "Address Panel ToFrom";

// CFTSmartField
inline constexpr const char key_DataFormat[] = "Data Format";

// CFTCounterField
inline constexpr const char key_DigitsCount[] = "Digits Count";
inline constexpr const char key_Increment[] = "Increment";
inline constexpr const char key_StartNumber[] = "Start Number";

// CFTFileField
inline constexpr const char key_DataArray[] = "DataArray";
inline constexpr const char key_SkipFirstRow[] = "SkipFirstRow";
inline constexpr const char key_Encoding[] = "Encoding";
inline constexpr const char key_Delimiter[] = "Delimiter";
inline constexpr const char key_NumberField[] = "NumberField";
inline constexpr const char key_FileName[] = "File Name";
inline constexpr const char key_Version[] = "Version";

// CFTPicture
inline constexpr const char key_PictureSourceState[] = "Picture Source State";
inline constexpr const char key_PictureSource[] = "Picture Source";
inline constexpr const char key_Replaceable[] = "Replaceable";
// The rectangle is spread over four separate entries. A getter leaves its target unchanged when
// its entry is absent, so give all four targets a value before reading.
inline constexpr const char key_SrcRectHeight[] = "SrcRectHeight";
inline constexpr const char key_SrcRectWidth[] = "SrcRectWidth";
inline constexpr const char key_SrcRectY[] = "SrcRectY";
inline constexpr const char key_SrcRectX[] = "SrcRectX";
inline constexpr const char key_HasSrcRect[] = "Has SrcRect";
inline constexpr const char key_TileScale[] = "Tile Scale";
inline constexpr const char key_PlaceMode[] = "Place Mode";
// More than a label: the picture overload of GetData compares its key with this string. A picture
// stored by name and read under this key is passed through convertMaskImage unless it is a vector
// image. The inline form is not converted, and "Mask" does not trigger the step.
inline constexpr const char key_MaskPicture[] = "Picture Mask";
// In a document package there is normally no picture entry under the key given to SetData: the
// bytes become a package file and only the picture's data reference names it. An entry is written
// for a picture saved by name in a template, as a string, or for an inline picture, as a
// dictionary. GetData tells these apart by the type of the value and also accepts plain data.
inline constexpr const char key_Picture[] = "Picture";
inline constexpr const char key_Mask[] = "Mask";
inline constexpr const char key_Opacity[] = "Opacity";
inline constexpr const char key_MaskDataRef[] = "Mask Data Ref";
// A name taken from the picture's data reference must be read after SetData has written the
// picture, because that call can change it. If "photo.png" is already taken by other bytes, the
// reference becomes "photo-1.png", and a name fetched earlier would point to the wrong file.
inline constexpr const char key_DataRef[] = "Data Ref";

// CFTGroup
inline constexpr const char key_GroupsCompoments[] = "Group's Compoments";

// CFTLayoutGuideline
inline constexpr const char key_Locked[] = "Locked";
inline constexpr const char key_LayoutGuidelineType[] = "Layout Guideline Type";
inline constexpr const char key_Origin[] = "Origin";

// CFTTable
inline constexpr const char key_TableCellBottomIndex[] = "Table Cell Bottom Index";
inline constexpr const char key_TableCellTopIndex[] = "Table Cell Top Index";
inline constexpr const char key_TableCellRightIndex[] = "Table Cell Right Index";
inline constexpr const char key_TableCellLeftIndex[] = "Table Cell Left Index";
inline constexpr const char key_TableCells[] = "Table Cells";
inline constexpr const char key_TableHorizGuides[] = "Table Horiz Guides";
inline constexpr const char key_TableVertGuides[] = "Table Vert Guides";

// CFTTableCell
inline constexpr const char key_ImageOpacity[] = "Image Opacity";
// If a text is read under this key and the entry is missing, GetTextData falls back to "Text
// Storage", so the answer can be the first text rather than a failure.
inline constexpr const char key_TextStorage2[] = "Text Storage 2";
inline constexpr const char key_InsetOffset[] = "Inset Offset";

// CFTTableDirectGuide
inline constexpr const char key_TableDirectGuidePlugSide[] = "Table Direct Guide PlugSide";
inline constexpr const char key_TableDirectGuideOrientation[] = "Table Direct Guide Orientation";
inline constexpr const char key_TableDirectGuidePosition[] = "Table Direct Guide Position";

// CFTBarCode
inline constexpr const char key_BarcodeType[] = "BarcodeType";
inline constexpr const char key_HorizontalAlignment[] = "Horizontal Alignment";

// Barcode symbology object
inline constexpr const char key_BarcodeConstrainStandard[] = "BarcodeConstrainStandard";
inline constexpr const char key_BarcodeInputType[] = "BarcodeInputType";
inline constexpr const char key_BarcodeFont[] = "BarcodeFont";
inline constexpr const char key_BarcodeHaveHumanReadableText[] = "BarcodeHaveHumanReadableText";
inline constexpr const char key_BarcodeHaveBearerBar[] = "BarcodeHaveBearerBar";
inline constexpr const char key_BarcodeHaveCheckSum[] = "BarcodeHaveCheckSum";
inline constexpr const char key_BarcodeDataValue[] = "BarcodeDataValue";
inline constexpr const char key_BarcodeDataArray[] = "BarcodeDataArray";
// This group spells "BarCode" with a capital C, while the other barcode keys use "Barcode". The
// long prefix also keeps these entries apart from the file field's "SkipFirstRow", "Encoding" and
// "Delimiter".
inline constexpr const char key_BarCodeOpenFileDataOptionsSkipFirstRow[] = "BarCodeOpenFileDataOptionsSkipFirstRow";
inline constexpr const char key_BarCodeOpenFileDataOptionsEncoding[] = "BarCodeOpenFileDataOptionsEncoding";
inline constexpr const char key_BarCodeOpenFileDataOptionsNumberField[] = "BarCodeOpenFileDataOptionsNumberField";
inline constexpr const char key_BarCodeOpenFileDataOptionsDelimiter[] = "BarCodeOpenFileDataOptionsDelimiter";
inline constexpr const char key_BarCodeOpenFileDataOptionsFileName[] = "BarCodeOpenFileDataOptionsFileName";
inline constexpr const char key_BarcodeHeight[] = "BarcodeHeight";
inline constexpr const char key_BarcodeModuleWidth[] = "BarcodeModuleWidth";

// Class names stored under "Class ID"; the index is the class identifier.
inline constexpr int kClassStringKeysCount = 30;
// Position counts as well as spelling. A name inserted at index 5 would turn the old identifier 5
// into 6 and shift the later ones too, so new names belong at the end.
extern const char *const classStringKeys[kClassStringKeysCount];
