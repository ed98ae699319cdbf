#pragma once

#include <QDialog>

namespace velto {

struct VeltoApp;

// The maker's apps: a red header and one card per catalogue entry, each with its icon, name,
// description and one action (this app: installed; a published app: its Store page; the others:
// coming soon). Its language is the flag it was given, not the interface setting.
class AppsPage : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 820;  // logical pixels

    AppsPage(const QString& appKey, bool english, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildCard(const VeltoApp& app);
    QWidget* buildAction(const VeltoApp& app, QWidget* parent);
    QString text(const char* fr, const char* en) const;

    QString appKey_;
    bool english_;
};

}  // namespace velto
