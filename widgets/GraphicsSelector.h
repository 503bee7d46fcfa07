/*
 * Declares a plan widget whose methods share one scene, a map from items to int ids, the highest
 * id and the lists of areas and buttons. The getters give outsiders read access to that state, the
 * slots take commands and the signals report back. configFile and designerOn are also Qt
 * properties, so they can be read and set by name through the meta-object.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class GraphicsItem;
class QAction;
class QGraphicsScene;
class QGraphicsSceneContextMenuEvent;
class QGraphicsView;
class QMenu;
class QPushButton;

namespace Ui {
class GraphicsSelector;
}

// A floor plan (areas and the objects in them) in a graphics view: a press
// on an item emits objectSelected with its id. In designer mode the same
// widget edits the plan and saves it to its JSON file.
class GraphicsSelector : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString configFile READ configFile WRITE setConfigFile NOTIFY configFileChanged)
    Q_PROPERTY(bool designerOn READ designerOn WRITE setDesignerOn NOTIFY designerOnChanged)

public:
    // Both constructors can be called through the meta-object. The parent has no default value,
    // because with one a call without arguments would be ambiguous between the two.
    Q_INVOKABLE explicit GraphicsSelector(QWidget *parent);
    Q_INVOKABLE GraphicsSelector();
    ~GraphicsSelector() override;

    QString configFile() const { return m_configFile; }
    bool designerOn() const { return m_designerOn; }

    void saveConfigFile(QString fileName);
    void addGraphicsItem(GraphicsItem *item);

    QGraphicsScene *scene() const { return m_scene; }
    QGraphicsView *view() const;
    // Registered items and their ids.
    QMap<GraphicsItem *, int> ids() const { return m_ids; }
    QList<GraphicsItem *> areas() const;
    QList<QPushButton *> areaButtons() const;
    int highestId() const { return m_maxId; }
    QColor tableColor() const { return m_tableColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor zoneColor() const { return m_zoneColor; }
    QColor hoverColor() const { return m_hoverColor; }
    QColor textColor() const { return m_textColor; }
    // Null once the window has been destroyed, as m_colorWindow is a QPointer.
    QWidget *colorWindow() const { return m_colorWindow; }
    QList<QPushButton *> colorButtons() const;
    QPoint lastRightClick() const { return m_rightClick; }
    // The context menu contextMenu() would open for that item (none: the
    // empty scene); the caller owns it.
    QMenu *createContextMenu(GraphicsItem *item);

signals:
    void objectSelected(int);
    void configFileChanged(QString configFile);
    void designerOnChanged(bool designerOn);

private slots:
    void recivedclick();
    void delete_action();
    void actionFocusArea();
    void imgPicker();

public slots:
    void setConfigFile(QString configFile);
    void setDesignerOn(bool designerOn);
    void loadConfigFile(QString fileName);
    void saveAs();
    void save();
    void colorPicker();
    void toggleDesigner();
    void exitColorPicker();
    void saveColorPicker();
    void setColorPicker();
    void contextMenu(GraphicsItem *item, QGraphicsSceneContextMenuEvent *event);
    void createGraphicsItem();
    void changeGraphicsItem();
    void actionShowAll();

protected:
    // Sees events just of objects on which this widget was installed as event filter.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setupForm();
    void track(GraphicsItem *item, int id);
    void forget(GraphicsItem *item);
    void addAreaButton(const QString &name);
    void clearPlan();
    GraphicsItem *actionOwner() const;

    QColor m_tableColor;
    QColor m_backgroundColor;
    QColor m_zoneColor;
    QColor m_hoverColor;
    QColor m_textColor;
    Ui::GraphicsSelector *ui = nullptr;
    QGraphicsScene *m_scene = nullptr;
    // Raw pointers as keys: they are not cleared when an item is destroyed, so an entry has to go
    // together with its item. ids() returns a copy, and changing that copy leaves this map alone.
    QMap<GraphicsItem *, int> m_ids;
    // QPointer entries turn null when an area is destroyed but stay in the list, so test each
    // before use.
    QList<QPointer<GraphicsItem>> m_areas;
    int m_maxId = 0;
    bool m_leftButton = false;
    QPoint m_rightClick;
    QPointer<QWidget> m_colorWindow;
    QList<QPointer<QPushButton>> m_colorButtons;
    QList<QPointer<QPushButton>> m_areaButtons;
    // What configFile() returns until another name is assigned. Relative, so it depends on the
    // working directory of the process.
    QString m_configFile = QStringLiteral("data/selector/conf.json");
    bool m_designerOn = false;
    QAction *m_actionDesigner = nullptr;
};
