/*
 * Keeps the user's settings in one INI-format QSettings store that TUserSettings owns for its
 * whole life. Each getter reads its key and checks the stored type, so a value of the wrong type
 * reads as empty or false. The recent-file list is read, rebuilt by WithRecentFile and written
 * back whole. The laboratory is passed through LaboratoryOfLines both when it is kept and when it
 * is read back.
 */
#include "core/UserSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

const QString PortKey = QStringLiteral("Instrument/Port");
// The kind is lowered before it is joined to this group, so "VTB" and "vtb" share one key.
const QString FolderGroup = QStringLiteral("Folders/");
const QString PrintLabelKey = QStringLiteral("Printing/Label");
const QString RecentKey = QStringLiteral("RecentFiles");
const QString LaboratoryNameKey = QStringLiteral("Laboratory/Name");
const QString LaboratoryAddressKey = QStringLiteral("Laboratory/Address");
const QString LaboratoryOperatorKey = QStringLiteral("Laboratory/Operator");

QString CleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool SameFile(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

// The string stored under `key`; empty when it is none.
QString StringValue(const QSettings& store, const QString& key) {
    const QVariant value = store.value(key);
    // A value of any other type, such as a list, reads as empty rather than being converted.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::unique_ptr<QSettings> UserSettingsStore() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("ZelKordaWorks"),
                                       QStringLiteral("ZelKordaWorks"));
}

} // namespace

// Only the added path is stored cleaned and absolute; kept entries stay as written. Example: list
// {"/x/a", "/x/b"}, path "/x/b", max 8 gives {"/x/b", "/x/a"}.
QStringList WithRecentFile(const QStringList& list, const QString& path, int max) {
    const QString added = CleanAbsolute(path);
    QStringList result{added};
    for (const QString& entry : list) {
        if (result.size() >= max) {
            break;
        }
        if (!entry.isEmpty() && !SameFile(CleanAbsolute(entry), added)) {
            result << entry;
        }
    }
    // The cut matters because `result` starts with one entry: a max of 0 or below gives an empty
    // list.
    return result.mid(0, std::max(max, 0));
}

TUserSettings::TUserSettings() : Store(UserSettingsStore()) {}

TUserSettings::TUserSettings(const QString& fileName)
    : Store(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

TUserSettings::~TUserSettings() = default;

QString TUserSettings::LastPort() const {
    return StringValue(*Store, PortKey);
}

void TUserSettings::SetLastPort(const QString& port) {
    Store->setValue(PortKey, port);
}

QString TUserSettings::LastFolder(const QString& kind) const {
    return StringValue(*Store, FolderGroup + kind.toLower());
}

void TUserSettings::SetLastFolder(const QString& kind, const QString& folder) {
    Store->setValue(FolderGroup + kind.toLower(), folder);
}

bool TUserSettings::PrintLabel() const {
    // The flag is kept as text, so any stored value other than "true" reads as false.
    return StringValue(*Store, PrintLabelKey) == QLatin1String("true");
}

void TUserSettings::SetPrintLabel(bool label) {
    Store->setValue(PrintLabelKey, label ? QStringLiteral("true") : QStringLiteral("false"));
}

QStringList TUserSettings::RecentFiles() const {
    const QVariant value = Store->value(RecentKey);
    QStringList files;
    if (value.typeId() == QMetaType::QStringList) {
        files = value.toStringList();
    } else if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        files << value.toString(); // an INI file keeps a list of one as a plain string
    }
    // Empty entries are dropped before the cut, so they never take one of the MaxRecentFiles
    // places.
    files.removeAll(QString());
    return files.mid(0, MaxRecentFiles);
}

void TUserSettings::AddRecentFile(const QString& path) {
    Store->setValue(RecentKey, WithRecentFile(RecentFiles(), path));
}

void TUserSettings::RemoveRecentFile(const QString& path) {
    const QString removed = CleanAbsolute(path);
    QStringList files = RecentFiles();
    // Each entry is cleaned before the comparison, so relative or unclean spellings of the same
    // file are removed too.
    files.removeIf([&](const QString& entry) { return SameFile(CleanAbsolute(entry), removed); });
    Store->setValue(RecentKey, files);
}

TLaboratory TUserSettings::Laboratory() const {
    // The name goes in front of the address lines so that LaboratoryOfLines treats them as one
    // list.
    return LaboratoryOfLines(QStringList{Store->value(LaboratoryNameKey).toString()} +
                                 Store->value(LaboratoryAddressKey).toStringList(),
                             Store->value(LaboratoryOperatorKey).toString());
}

bool TUserSettings::SetLaboratory(const TLaboratory& laboratory, QString& error) {
    // Normalising through the same LaboratoryOfLines makes the kept texts match what Laboratory()
    // later returns.
    const TLaboratory kept =
        LaboratoryOfLines(QStringList{laboratory.Name} + laboratory.Address, laboratory.Operator);
    Store->setValue(LaboratoryNameKey, kept.Name);
    Store->setValue(LaboratoryAddressKey, kept.Address);
    Store->setValue(LaboratoryOperatorKey, kept.Operator);
    // Syncing first makes status() report this write's failure now, not at the end of the run.
    Store->sync();
    if (Store->status() != QSettings::NoError) {
        error = QStringLiteral("The settings could not be written to %1.").arg(Store->fileName());
        return false;
    }
    return true;
}

void TUserSettings::Sync() {
    Store->sync();
}
