/*
 * A dialog for building the peak list the analysis uses. The left list shows the lines of a
 * nuclide library file and the right list shows the working peak list PEAKLIST. GetPeakList copies
 * the caller's list into PEAKLIST, shows it and runs the dialog modally. The button handlers add
 * library lines, remove or clear peaks, or load or save a .gpl file, then redisplay the list. Only
 * accepting through Use Peak List hands PEAKLIST and its origin text back; any other close leaves
 * the caller's list untouched. NUCLIDELIST holds the last library loaded, and the left list's rows
 * index into it.
 */
#include "library/forms/LibraryForm.h"

#include "core/FileDialogs.h"
#include "widgets/Controls.h"
#include "widgets/Growth.h"
#include "widgets/WindowStyle.h"

#include "library/PeakListFile.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

namespace {} // namespace

// The separator is kept for parsing library files. The 425 x 360 size matches the base size given
// to TGrowth, so the layout starts with no extra space to share.
TLibraryForm::TLibraryForm(TPrompt& prompt, char decimalSeparator, QWidget* parent)
    : QDialog(parent), Prompt(prompt), DecimalSeparator(decimalSeparator) {
    setObjectName("LibraryForm");
    setWindowTitle(tr("LibraryForm"));
    ApplyWindowStyle(this);
    resize(425, 360);
    createControls();
}

void TLibraryForm::createControls() {
    LibListBox = MakeList(this, "LibListBox", QRect(8, 8, 177, 265));
    LibListBox->setToolTip(tr("Lines of the nuclide library"));
    PeakListBox = MakeList(this, "PeakListBox", QRect(240, 8, 177, 265));
    PeakListBox->setToolTip(tr("Peak list used by the analysis"));
    AddPeakButton = MakeButton(this, "AddPeakButton", ">>", QRect(193, 56, 39, 27));
    AddPeakButton->setToolTip(tr("Add the selected library line to the peak list"));
    RemovePeakButton = MakeButton(this, "RemovePeakButton", "X", QRect(193, 91, 39, 27));
    RemovePeakButton->setToolTip(tr("Remove the selected peak from the peak list"));
    ClearAllButton = MakeButton(this, "ClearAllButton", "[X]", QRect(193, 126, 39, 27));
    ClearAllButton->setToolTip(tr("Remove every peak from the peak list"));
    OpenLibButton = MakeButton(this, "OpenLibButton", tr("Open Library"), QRect(8, 281, 177, 30));
    OpenButton = MakeButton(this, "OpenButton", tr("Open List"), QRect(240, 281, 85, 30));
    SaveButton = MakeButton(this, "SaveButton", tr("Save List"), QRect(332, 281, 85, 30));
    ApplyButton = MakeButton(this, "ApplyButton", tr("Use Peak List"), QRect(240, 319, 177, 33));

    // A larger window gives each list half of its extra width and all of
    // its extra height; the buttons keep their places beside and under them.
    auto* growth = new TGrowth(this, QSize(425, 360));
    // With the window at 525 x 400, the 100 extra pixels widen each list by 50 and push the peak
    // list right by 50. The middle buttons also shift right by 50, and every bottom button moves
    // down by 40.
    growth->Add(LibListBox, {.GrowX = 0.5, .GrowY = 1});
    growth->Add(PeakListBox, {.MoveX = 0.5, .GrowX = 0.5, .GrowY = 1});
    for (QWidget* button : {AddPeakButton, RemovePeakButton, ClearAllButton}) {
        growth->Add(button, {.MoveX = 0.5});
    }
    growth->Add(OpenLibButton, {.MoveY = 1, .GrowX = 0.5});
    // The right half is split between the two file buttons. With 100 extra pixels, Open List moves
    // 50 and widens 25, while Save List moves 75 and widens 25, so they stay side by side.
    growth->Add(OpenButton, {.MoveX = 0.5, .MoveY = 1, .GrowX = 0.25});
    growth->Add(SaveButton, {.MoveX = 0.75, .MoveY = 1, .GrowX = 0.25});
    growth->Add(ApplyButton, {.MoveX = 0.5, .MoveY = 1, .GrowX = 0.5});

    connect(OpenLibButton, &QPushButton::clicked, this, &TLibraryForm::OpenLibButtonClick);
    connect(AddPeakButton, &QPushButton::clicked, this, &TLibraryForm::AddPeakButtonClick);
    connect(RemovePeakButton, &QPushButton::clicked, this, &TLibraryForm::RemovePeakButtonClick);
    connect(ClearAllButton, &QPushButton::clicked, this, &TLibraryForm::ClearAllButtonClick);
    connect(OpenButton, &QPushButton::clicked, this, &TLibraryForm::OpenButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TLibraryForm::SaveButtonClick);
    // Accepting is the only way GetPeakList returns true and hands the edited list back.
    connect(ApplyButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool TLibraryForm::GetPeakList(TPeakList& list, QString& origin) {
    PEAKLIST = list;
    ShowPeakList();
    // A rejected or closed dialog returns false with both `list` and `origin` as they were.
    if (exec() != QDialog::Accepted) {
        return false;
    }
    list = PEAKLIST;
    origin = PeakListOrigin;
    return true;
}

// Rebuilds the right list from PEAKLIST. Entries from UsablePeaks(PEAKLIST) on are not listed, so
// row i is always PEAKLIST.Peak[i], which RemovePeakButtonClick relies on.
void TLibraryForm::ShowPeakList() {
    PeakListBox->clear();
    for (int i = 0; i < UsablePeaks(PEAKLIST); ++i) {
        const TPeakEntry entry = PEAKLIST.Peak[i];
        PeakListBox->addItem(PeakEntryText(entry));
    }
}

// Any edit replaces the file-name origin, so the caller no longer reports the list as coming from
// a file.
void TLibraryForm::markEdited() {
    PeakListOrigin = EditedByUserOrigin;
    ShowPeakList();
}

// The chosen path is remembered so Open List starts from there. The library is read into a
// temporary, so a failed read keeps the previous library and its rows.
void TLibraryForm::OpenLibButtonClick() {
    const QString path =
        Prompt.OpenFileName({tr("Gamma library files (*.txt)|*.txt"), "txt", "NaI_Library.txt"});
    if (path.isEmpty()) {
        return;
    }
    OpenDialogFileName = path;
    TNuclideList loaded{};
    if (!ReadNuclideLibraryFile(path, DecimalSeparator, loaded).isEmpty()) {
        return; // a library that cannot be opened changes nothing
    }
    NUCLIDELIST = loaded;
    // Row i of the left list is NUCLIDELIST.Peak[i]; AddPeakButtonClick passes the current row as
    // that index.
    LibListBox->clear();
    for (int i = 0; i < NUCLIDELIST.Size; ++i) {
        LibListBox->addItem(PeakEntryText(NUCLIDELIST.Peak[i]));
    }
}

// currentRow() is -1 with no selection. The list is marked edited only when AddLibraryEntry
// reports a change.
void TLibraryForm::AddPeakButtonClick() {
    if (AddLibraryEntry(PEAKLIST, NUCLIDELIST, LibListBox->currentRow())) {
        markEdited();
    }
}

void TLibraryForm::RemovePeakButtonClick() {
    if (RemovePeakEntry(PEAKLIST, PeakListBox->currentRow())) {
        markEdited();
    }
}

void TLibraryForm::ClearAllButtonClick() {
    // Only Size is reset; the entries stay in the record, and a later save writes them as
    // insignificant slots.
    PEAKLIST.Size = 0;
    markEdited();
}

void TLibraryForm::OpenButtonClick() {
    const QString path =
        Prompt.OpenFileName({tr("Gamma peak list files (*.gpl)|*.gpl"), "gpl", OpenDialogFileName});
    if (!path.isEmpty()) {
        OpenDialogFileName = path;
        // A failed read leaves PEAKLIST unchanged, so after the message the previous list is shown
        // again. On success the origin is the bare file name, without its folder.
        const QString error = ReadPeakListFile(path, PEAKLIST);
        if (error.isEmpty()) {
            PeakListOrigin = QFileInfo(path).fileName();
        } else {
            Prompt.ShowMessage(error);
        }
    }
    ShowPeakList();
}

void TLibraryForm::SaveButtonClick() {
    const QString path =
        AskSaveName(Prompt, {tr("Gamma peak list files (*.gpl)|*.gpl"), ".gpl", {}});
    if (path.isEmpty()) {
        return;
    }
    // The origin is not changed by a save, and a failed save leaves any earlier file intact.
    const QString error = WritePeakListFile(path, PEAKLIST);
    if (!error.isEmpty()) {
        Prompt.ShowMessage(error);
    }
}
