// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the settings panel of one job: it owns the processors its
// subclass creates, keeps their enabled flags with the job's, runs the
// subclass's steps in a fixed order and turns the panel's state into a
// settings map and its XML form.
#pragma once

#include <vector>

#include <wx/event.h>
#include <wx/panel.h>

#include "gui/documents/JobSettings.h"
#include "gui/jobs/JobSettingsBinding.h"

class JobPage;
class Processor;
class wxXmlNode;

// Posted (queued) by a panel whose settings or enabled flag changed; id 0,
// the panel as event object.
wxDECLARE_EVENT(EVT_JOB_PANEL_CHANGED, wxCommandEvent);

// Defines the factory through which the registry creates the panel class
// that the job-type table names: the registry declares one such function per
// class by name, so it includes no panel header, and its reference keeps the
// panel's object file in the link. The one line that ends a panel's source.
#define QUORIN_JOB_PANEL_FACTORY(Panel) \
    JobPanel* create##Panel(wxWindow* parent, JobPage* page) { return new Panel(parent, page); }

class JobPanel : public wxPanel
{
public:
    JobPanel(wxWindow* parent, JobPage* page);
    ~JobPanel() override;

    // The subclass's steps, in this slot order. The last three serve the
    // keys of the settings binding; a subclass with settings of its own
    // overrides them and calls these too.
    virtual bool isSwitchable();
    virtual void bindControlEvents();
    virtual void applyToProcessor();
    virtual void initControls();
    virtual void loadSettings(const JobSettings& settings);
    virtual void storeSettings(JobSettings& settings);

    // The last statement of every subclass constructor: first values, enabled
    // flags, processor fields. Posts nothing.
    void initialize();

    void onFirstIdle(wxIdleEvent& event);
    // Takes the base event so that any control event can be bound to it.
    void onControlChanged(wxEvent& event);
    void notifyChanged();

    bool isEnabled() const { return m_enabled; }
    // Notifies also when the value does not change.
    void setEnabled(bool enabled);
    bool isOverride() const { return m_override; }
    void setOverride(bool on) { m_override = on; }

    // The templates the job list names and clones; the panel keeps owning them.
    const std::vector<Processor*>& getProcessors() const { return m_processors; }

    // The keys the subclass bound to its controls.
    const JobSettingsBinding& getSettingsBinding() const { return m_settingsBinding; }

    // Adds "enabled" (for a switchable job) and the subclass's settings.
    void getSettings(JobSettings& settings);
    void setSettings(const JobSettings& settings);
    void writeXml(wxXmlNode* element);
    void readXml(const wxXmlNode* element);

protected:
    JobPage* m_page;
    std::vector<Processor*> m_processors;
    bool m_enabled;
    bool m_override;
    // Filled by the subclass's constructor, before initialize.
    JobSettingsBinding m_settingsBinding;

private:
    void copyEnabledToProcessors();
};
