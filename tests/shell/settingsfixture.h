#pragma once

#include "shell/settings/kloption.h"
#include "shell/settings/klregistry.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <optional>

// A fresh, empty HKEY_CURRENT_USER with the settings unit set up on it.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::resetRegistry();
        InitializeSettingsUnit();
    }
    void TearDown() override { FinalizeSettingsUnit(); }

    // Ends the program and starts it again on what it left in the hive file.
    static void restart()
    {
        FinalizeSettingsUnit();
        platform::registry::dropHives();
        InitializeSettingsUnit();
        LoadSettings();
    }

    // A value of a key below HKEY_CURRENT_USER, read through a registry of its own.
    static std::optional<platform::registry::Value> storedValue(const QString& key, const QString& name)
    {
        platform::registry::Registry reg;
        if (!reg.openKey(key, false))
            return std::nullopt;
        return reg.value(name);
    }

    static QStringList storedValueNames(const QString& key)
    {
        platform::registry::Registry reg;
        return reg.openKey(key, false) ? reg.getValueNames() : QStringList {};
    }

    static void writeInteger(const QString& key, const QString& name, qint32 number)
    {
        platform::registry::Registry reg;
        ASSERT_TRUE(reg.openKey(key, true));
        reg.writeInteger(name, number);
        reg.closeKey();
    }

    static void writeString(const QString& key, const QString& name, const QString& text)
    {
        platform::registry::Registry reg;
        ASSERT_TRUE(reg.openKey(key, true));
        reg.writeString(name, text);
        reg.closeKey();
    }
};
