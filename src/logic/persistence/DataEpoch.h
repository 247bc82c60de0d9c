#pragma once

#include <QObject>

// A counter bumped after data were replaced behind the screens (a trash restore, a
// refreshed followed team, an undo); only its changes matter, never its value.
class DataEpoch : public QObject {
    Q_OBJECT
public:
    static DataEpoch* instance();
    static int changes();
    static void bump();

Q_SIGNALS:
    void changed();

private:
    DataEpoch() = default;
    int changes_ = 0;
};
