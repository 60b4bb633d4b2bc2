#pragma once

#include "../FormatsTestSupport.h"

#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// The paper interface over the application's shapes and page sizes and a small paper database
// of its own (data/Vosk_PaperFormats.xml), with private settings; questions are answered by
// `answer`, mail and print panels are caught.
class PaperUiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<formatstest::TemporaryResources> m_resources;
    std::unique_ptr<formatstest::ResourceScope> m_scope;
    std::unique_ptr<formatstest::SettingsScope> m_settings;
    bool answer = true;
    QStringList questions;
    QList<QUrl> mails;
};
