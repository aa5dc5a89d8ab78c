#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One undo step of the mask painter: its record as the step list stores it.
struct MaskUndoStep {
    // "mask: " or "invert: " followed by the full path of the step's raw file.
    std::string action;
    // The reverse flag to set when the step is shown.
    int invertState = 0;
};

// The mask painter's undo history without GL: the step records, the index of
// how many steps are applied (the mask shown is step index - 1, or none at 0),
// the step files in their folder, and the step list on disk. The painting
// view captures and loads the masks; this keeps the records and the files in
// agreement.
//
// The files are outside input on the next opening (a dismiss or a crash can
// leave them behind the list), so a stored history is taken only whole and
// only when it holds together, and no path read from it is ever deleted
// unless it names a step file of this folder.
class MaskUndoHistory {
public:
    static constexpr std::string_view kMaskAction = "mask:";
    static constexpr std::string_view kInvertAction = "invert:";
    static constexpr std::string_view kActionKey = "action";
    static constexpr std::string_view kInvertStateKey = "invert_state";

    // Steps whose files lie in `folder` (the painter's "UndoMasksStack").
    explicit MaskUndoHistory(std::string folder);

    const std::string& folder() const { return folder_; }
    const std::vector<MaskUndoStep>& steps() const { return steps_; }
    // Replaces the records as they are (the index is kept within them).
    void setSteps(std::vector<MaskUndoStep> steps);
    int currentIndex() const { return index_; }
    // Kept within 0 ... the number of steps.
    void setCurrentIndex(int index);

    // The raw file of a step: what follows "mask: " or "invert: "; empty for
    // any other action.
    static std::string stepFilePath(const MaskUndoStep& step);
    // Whether `path` is "mask<digits>.msk" directly inside the folder.
    bool isStepFile(std::string_view path) const;

    // Some step holds a painted mask.
    bool hasMaskStep() const;
    // There are steps and at least one is applied.
    bool isUndoEnabled() const;
    // The step whose reverse flag an undo sets: index - 2, or 0.
    int indexForUndo() const;
    // The step a redo shows: the index, or 0.
    int indexForRedo() const;

    // Where the next step's file goes: "mask<n>.msk", n one above the largest
    // number among the folder's step files, so a new step never overwrites
    // a file some step (listed, or kept for Cancel) still names.
    std::string nextStepPath() const;
    // Drops the steps above the index, top first.
    void trimToIndex();
    // Removes step i's record, whatever its action, and deletes its file when
    // that is a step file of the folder that Cancel does not need back.
    void removeStep(int i);
    // Appends the step of action and file and applies it; the painter
    // records reverse flag 0, the reversal living in the mask itself.
    void append(std::string_view action, std::string_view path, int invertState = 0);
    // Deletes the file when it is a step file of the folder, nothing else.
    void removeStepFile(std::string_view path) const;

    // Remembers the history as it stands on opening, for Cancel. Until a
    // commit, the files of those steps stay even when trims drop the steps.
    void markEntry();
    int entryIndex() const { return entryIndex_; }
    // Back to the remembered steps and index; every step file made since is deleted.
    void rollBackToEntry();
    // After the list is stored: the step files it no longer names are
    // deleted, and the stored history is the one Cancel goes back to.
    void commit();
    // No steps, index 0, the folder emptied and there again; nothing to roll back to.
    void clear();

    // The records as the step list stores them: an array of dictionaries.
    fnd::Value propertyList() const;
    // Writes the step list to `listPath` atomically.
    fnd::Result<void> save(std::string_view listPath) const;
    // Takes the stored history when the list at `listPath` can be read, every
    // step names a step file of the folder that is there with exactly
    // `stepFileLength` bytes, and 0 <= index <= the number of steps; the
    // folder's other files are then deleted and the history is the entry.
    // Otherwise (logged) the history is discarded whole. Answers whether one
    // was taken.
    bool restore(std::string_view listPath, int64_t index, uint64_t stepFileLength);
    // Deletes the step files and the list, empties the records.
    void discard(std::string_view listPath);

private:
    // The numbers of the folder's step files.
    std::vector<long> stepFileNumbers() const;
    // Deletes every step file of the folder that none of `keep` names.
    void deleteStepFilesExcept(const std::vector<MaskUndoStep>& keep) const;
    // Why the stored list cannot be taken, or empty when it can.
    std::string problemWithStoredSteps(const std::vector<MaskUndoStep>& steps, int64_t index,
                                       uint64_t stepFileLength) const;
    bool isEntryFile(std::string_view path) const;

    std::string folder_;
    std::vector<MaskUndoStep> steps_;
    int index_ = 0;
    std::vector<MaskUndoStep> entrySteps_;
    int entryIndex_ = 0;
};
