#include "app/program_entry.h"

#include "data/file_layouts.h"
#include "data/globals.h"
#include "platform/files/record_file.h"
#include "platform/system/drag_full_windows.h"
#include "platform/ui/settings_store.h"

namespace pordex::app {

namespace {
// Where the settings name the server that keeps the data files.
constexpr std::string_view kDataSection = "Data", kServerKey = "Server";
}  // namespace

ProgramEntry::ProgramEntry() {
    requireLayouts();
    resetGlobals();
    mainThread_ = std::make_unique<WindowThread>(WindowThread::Kind::Main);
}

ProgramEntry::~ProgramEntry() {
    if (begun_) end();
}

void ProgramEntry::begin(const std::filesystem::path& settingsFile) {
    ui::iniMgr().init(settingsFile);
    files::setDefaultStore(
        files::chooseStore({}, ui::iniMgr().value(kDataSection, kServerKey).value_or("")));
    mainThread_->dct.DctInit();
    lCurrentFDSetting_ = sys::dragFullWindows();
    if (lCurrentFDSetting_ == 1) sys::setDragFullWindows(0);
    begun_ = true;
}

bool ProgramEntry::openStore() {
    files::RecordFile journal(rewFile());
    return files::okOrReport(journal.open(), journal);
}

void ProgramEntry::end() {
    if (!begun_) return;
    begun_ = false;
    if (lCurrentFDSetting_ == 1) sys::setDragFullWindows(1);
    ui::iniMgr().close();
}

}  // namespace pordex::app
