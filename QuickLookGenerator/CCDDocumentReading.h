#pragma once

#include <QString>

#include <functional>
#include <memory>

class CFTDocumentController;

// The one place where Lumorapeek reads a document package: the package's "doc.thread" through
// the document archive into a project root, every design element, page and component reading
// its own keys, current element 0. Pictures are read only from files of the package. When the
// document layer's reading half is in place, this function hands the package to it.
//
// Answers null with a message for a package that is missing, unreadable or damaged (no
// "doc.thread", not a property list, a root that is no dictionary, oversized or too deeply
// nested). Nothing is written into the package. `beforeModel`, when given, is called once the
// package's property list is read, before the model is made from it.
std::unique_ptr<CFTDocumentController> CCDReadDocumentPackage(const QString &packagePath, QString *error,
                                                              const std::function<void()> &beforeModel = {});
