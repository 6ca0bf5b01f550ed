// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture of one settings panel class under test: a panel of its type
// as the registry makes it (see SettingsPanelTest).
#pragma once

#include "support/settings_panel_test.h"

template <class Panel>
class TypedPanelTest : public SettingsPanelTest
{
protected:
    explicit TypedPanelTest(const char* typeId) : m_typeId(typeId) {}

    void SetUp() override
    {
        SettingsPanelTest::SetUp();
        m_jobPanel = create<Panel>(m_typeId);
    }

    const char* m_typeId;
    Panel* m_jobPanel = nullptr;
};
