#pragma once
// The progress bar of a repair run. Whenever the percentage it shows changes it
// redraws and lets the GUI handle pending events, so the program stays responsive
// while the engine runs on the GUI thread.

#include <QProgressBar>

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    int Max() const { return maximum(); }
    void SetMax(int maximum);
    void SetPosition(int position);

    // How often the bar let events run (a measure of responsiveness during a run).
    int EventRounds() const { return m_nEventRounds; }

private:
    int Percent(int position) const;
    int m_nEventRounds = 0;
};
