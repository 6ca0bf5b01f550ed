// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/jobs/JobPanel.h"

#include "main/processor.h"

// Carries a settings panel from construction to its queued change event. A subclass constructor
// ends with initialize, and controls start to notify at the first idle event. From then on a
// control change passes through notifyChanged, which brings the processors up to date before it
// queues the event. Loading settings ends with the same two processor steps, so the processors
// follow the panel after either path.
wxDEFINE_EVENT(EVT_JOB_PANEL_CHANGED, wxCommandEvent);

JobPanel::JobPanel(wxWindow* parent, JobPage* page)
    : wxPanel(parent, wxID_ANY), m_page(page), m_enabled(true), m_override(false)
{
    Bind(wxEVT_IDLE, &JobPanel::onFirstIdle, this);
}

JobPanel::~JobPanel()
{
    // Pointers handed out by getProcessors end here; a null entry is harmless to delete.
    for (Processor* processor : m_processors) {
        delete processor;
    }
}

bool JobPanel::isSwitchable()
{
    return true;
}

void JobPanel::bindControlEvents() {}

void JobPanel::applyToProcessor() {}

void JobPanel::initControls()
{
    m_settingsBinding.initControls();
}

void JobPanel::loadSettings(const JobSettings& settings)
{
    m_settingsBinding.load(settings);
}

void JobPanel::storeSettings(JobSettings& settings)
{
    m_settingsBinding.store(settings);
}

void JobPanel::initialize()
{
    // Run from the subclass's constructor, these virtual calls reach that subclass's overrides;
    // from the base constructor they would stop at the base versions.
    initControls();
    copyEnabledToProcessors();
    applyToProcessor();
}

void JobPanel::onFirstIdle(wxIdleEvent& event)
{
    // Controls are connected only now, so building the panel and giving it
    // its first values never notifies.
    Unbind(wxEVT_IDLE, &JobPanel::onFirstIdle, this);
    bindControlEvents();
    event.Skip();
}

void JobPanel::onControlChanged(wxEvent& event)
{
    notifyChanged();
    event.Skip();
}

void JobPanel::notifyChanged()
{
    copyEnabledToProcessors();
    applyToProcessor();
    wxCommandEvent changed(EVT_JOB_PANEL_CHANGED, 0);
    changed.SetEventObject(this);
    // The queue keeps its own copy of the event, so the local one may go out of scope.
    GetEventHandler()->AddPendingEvent(changed);
}

void JobPanel::setEnabled(bool enabled)
{
    m_enabled = enabled;
    notifyChanged();
}

void JobPanel::getSettings(JobSettings& settings)
{
    if (isSwitchable()) {
        settings.add("enabled", formatBooleanSetting(m_enabled));
    }
    storeSettings(settings);
}

void JobPanel::setSettings(const JobSettings& settings)
{
    if (isSwitchable()) {
        const wxString* enabled = settings.find("enabled");
        long value = 0;
        // A missing or unparsable value keeps the present flag; any integer but 0 switches the job
        // on.
        if (enabled != nullptr && parseIntegerSetting(*enabled, value)) {
            m_enabled = value != 0;
            notifyChanged();
        }
    }
    loadSettings(settings);
    // Repeated because notifyChanged above ran before the new settings were loaded.
    copyEnabledToProcessors();
    applyToProcessor();
}

void JobPanel::writeXml(wxXmlNode* element)
{
    JobSettings settings;
    getSettings(settings);
    writeSettingsXml(element, settings);
}

void JobPanel::readXml(const wxXmlNode* element)
{
    setSettings(readSettingsXml(element));
}

void JobPanel::copyEnabledToProcessors()
{
    for (Processor* processor : m_processors) {
        if (processor != nullptr) {
            processor->enabled = m_enabled;
        }
    }
}
