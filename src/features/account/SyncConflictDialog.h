#pragma once

#include <functional>

class QWidget;

// The questions asked when a sync pass cannot tell which side holds the data the user
// wants. Both answer with the side that stays: this device's data (uploaded), the
// cloud's (downloaded), or a decision later. The main flow asks them after an
// automatic pass, the account screen after "Sync now".
class SyncConflictDialog {
public:
    enum class Choice { later, thisDevice, cloud };
    enum class Question {
        bothChanged, // the local data and the cloud copy both changed since the last sync
        deletedHere, // everything was deleted here; this device's side empties the cloud copy
        // the cloud copy was emptied on another device; this device's side uploads its
        // data again, the cloud's side empties this device too
        emptiedElsewhere,
    };

    // `answered` runs once with the choice (later also when the dialog is dismissed).
    static void ask(QWidget* context, std::function<void(Choice)> answered, Question question = Question::bothChanged);
};
