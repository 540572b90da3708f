#include "platform/tray/sni/menu_export.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QStringList>

#include <map>
#include <set>

#include "platform/menu.h"
#include "platform/system/freed_memory.h"
#include "platform/tray/sni/menu_wire.h"
#include "platform/windows/menu_impl.h"

namespace {

// A host reads an underscore as the mark of the access key that follows it.
QString Label(const std::string& caption)
{
    return QString::fromStdString(caption).replace(QLatin1Char('_'), QLatin1String("__"));
}

}  // namespace

namespace platform {

class MenuExport::Object : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

public:
    explicit Object(MenuItem& tree)
    {
        RegisterMenuTypes();
        Number(tree, 0);
        for (const auto& [id, item] : m_items) {
            m_shown[id] = Properties(id);
            item->onChanged = [this](MenuItem& changed) { OnChanged(changed); };
        }
    }

    // The tree may go before this object does: nothing of it is touched after this.
    void Detach()
    {
        if (m_items.empty())
            return;
        for (const auto& [id, item] : m_items)
            item->onChanged = nullptr;
        ForgetChoices(*m_items.at(0));
        m_items.clear();
        m_ids.clear();
        m_parents.clear();
    }

    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

    std::optional<MenuExport::Node> LayoutOf(int parentId, int depth, const QStringList& names, unsigned& revision)
    {
        if (!m_items.count(parentId))
            return std::nullopt;
        m_fetched = m_revision;
        revision = m_revision;
        return NodeOf(parentId, depth, names);
    }

    // Whether the layout changed since the host read it last.
    std::optional<bool> ChangedSinceRead(int id) const
    {
        if (!m_items.count(id))
            return std::nullopt;
        return m_revision != m_fetched;
    }

    bool Handle(int id, const QString& eventId)
    {
        MayHaveFreedMemory();  // a host may send its events in floods
        auto it = m_items.find(id);
        if (it == m_items.end())
            return false;
        MenuItem& item = *it->second;
        if (eventId == QLatin1String("clicked") && id != 0 && !item.IsSeparator() && item.Items().empty() &&
            Reachable(id))
            RunChoice(item, ChoiceSource::NotifyArea);
        return true;
    }

    unsigned AnnouncedRevision() const { return m_announced; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout)
    {
        unsigned revision = 0;
        const auto node = LayoutOf(parentId, recursionDepth, propertyNames, revision);
        if (!node) {
            UnknownId(parentId);
            return 0;
        }
        layout = ToWire(*node);
        if (recursionDepth > 0)
            OfferSubmenus(*node);
        return revision;
    }

    QList<DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        QList<DBusMenuItemProperties> list;
        auto add = [&](int id) { list.push_back({id, Filtered(Properties(id), propertyNames)}); };
        if (ids.isEmpty()) {
            for (const auto& [id, item] : m_items)
                add(id);
        }
        for (int id : ids)
            if (m_items.count(id))
                add(id);
        return list;
    }

    QDBusVariant GetProperty(int id, const QString& name)
    {
        if (!m_items.count(id)) {
            UnknownId(id);
            return {};
        }
        const QVariantMap properties = Properties(id);
        if (!properties.contains(name)) {
            if (calledFromDBus())
                sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no property %1 on item %2").arg(name).arg(id));
            return {};
        }
        return QDBusVariant(properties.value(name));
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        if (!Handle(id, eventId))
            UnknownId(id);
    }

    QList<int> EventGroup(const QList<DBusMenuEvent>& events)
    {
        QList<int> idErrors;
        for (const DBusMenuEvent& event : events)
            if (!Handle(event.id, event.eventId))
                idErrors.push_back(event.id);
        return idErrors;
    }

    bool AboutToShow(int id)
    {
        const std::optional<bool> needUpdate = ChangedSinceRead(id);
        if (!needUpdate)
            UnknownId(id);
        return needUpdate.value_or(false);
    }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        QList<int> updatesNeeded;
        idErrors.clear();
        for (int id : ids) {
            const std::optional<bool> needUpdate = ChangedSinceRead(id);
            if (!needUpdate)
                idErrors.push_back(id);
            else if (*needUpdate)
                updatesNeeded.push_back(id);
        }
        return updatesNeeded;
    }

signals:
    void ItemsPropertiesUpdated(const QList<DBusMenuItemProperties>& updatedProps,
                                const QList<DBusMenuItemRemoved>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    void Number(MenuItem& item, int parent)
    {
        const int id = int(m_items.size());
        m_items[id] = &item;
        m_ids[&item] = id;
        m_parents[id] = parent;
        for (MenuItem* child : item.Items())
            Number(*child, id);
    }

    QVariantMap Properties(int id) const
    {
        const MenuItem& item = *m_items.at(id);
        QVariantMap p;
        if (!item.Items().empty())
            p[QStringLiteral("children-display")] = QStringLiteral("submenu");
        // The menu itself has no caption and is shown whenever the host opens it; its
        // Visible state is the window's menu bar.
        if (id == 0)
            return p;
        if (item.IsSeparator())
            p[QStringLiteral("type")] = QStringLiteral("separator");
        else
            p[QStringLiteral("label")] = Label(item.Caption());
        p[QStringLiteral("enabled")] = item.Enabled();
        p[QStringLiteral("visible")] = item.Visible();
        if (item.Items().empty() && !item.IsSeparator() && item.Checkable()) {
            p[QStringLiteral("toggle-type")] = QStringLiteral("checkmark");
            p[QStringLiteral("toggle-state")] = item.Checked() ? 1 : 0;
        }
        return p;
    }

    static QVariantMap Filtered(const QVariantMap& properties, const QStringList& names)
    {
        if (names.isEmpty())
            return properties;
        QVariantMap kept;
        for (const QString& name : names)
            if (properties.contains(name))
                kept[name] = properties.value(name);
        return kept;
    }

    MenuExport::Node NodeOf(int id, int depth, const QStringList& names) const
    {
        MenuExport::Node node;
        node.id = id;
        node.properties = Filtered(Properties(id), names);
        if (depth != 0)
            for (MenuItem* child : m_items.at(id)->Items())
                node.children.push_back(NodeOf(m_ids.at(child), depth < 0 ? depth : depth - 1, names));
        return node;
    }

    static DBusMenuLayout ToWire(const MenuExport::Node& node)
    {
        DBusMenuLayout layout{node.id, node.properties, {}};
        for (const MenuExport::Node& child : node.children)
            layout.children.push_back(ToWire(child));
        return layout;
    }

    // As a person could click it: it and every submenu above it shown and enabled.
    bool Reachable(int id) const
    {
        for (; id != 0; id = m_parents.at(id)) {
            const MenuItem& item = *m_items.at(id);
            if (!item.Visible() || !item.Enabled())
                return false;
        }
        return true;
    }

    void UnknownId(int id)
    {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no menu item %1").arg(id));
    }

    // The properties change at once for whoever reads them; the host hears of all the
    // changes of one command together, once it has returned.
    void OnChanged(MenuItem& item)
    {
        const int id = m_ids.at(&item);
        const QVariantMap now = Properties(id);
        QVariantMap& shown = m_shown[id];
        if (now == shown)
            return;
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!shown.contains(it.key()) || shown.value(it.key()) != it.value()) {
                m_updated[id][it.key()] = it.value();
                m_removed[id].erase(it.key());
            }
        for (auto it = shown.begin(); it != shown.end(); ++it)
            if (!now.contains(it.key())) {
                m_updated[id].remove(it.key());
                m_removed[id].insert(it.key());
            }
        shown = now;
        ++m_revision;
        if (!m_announcePosted) {
            m_announcePosted = true;
            QMetaObject::invokeMethod(this, &Object::Announce, Qt::QueuedConnection);
        }
    }

    // A host that reads the menu a level at a time (Plasma's) opens a submenu that it has
    // not read yet empty, places it for that, and fills it only then: 表示 ran off the right
    // edge of the screen. Each submenu that a reading left unread is announced as a layout
    // of its own, after the answer, so that the host reads it before it opens it; once a
    // revision, so that a host that reads the menu again for every announcement cannot be
    // kept reading.
    void OfferSubmenus(const MenuExport::Node& node)
    {
        for (const MenuExport::Node& child : node.children) {
            if (!child.children.empty()) {
                OfferSubmenus(child);
            } else if (!m_items.at(child.id)->Items().empty() && m_offered[child.id] != m_revision) {
                m_offered[child.id] = m_revision;
                QMetaObject::invokeMethod(
                    this, [this, id = child.id] { emit LayoutUpdated(m_revision, id); }, Qt::QueuedConnection);
            }
        }
    }

    void Announce()
    {
        m_announcePosted = false;
        QList<DBusMenuItemProperties> updated;
        QList<DBusMenuItemRemoved> removed;
        for (const auto& [id, properties] : m_updated)
            if (!properties.isEmpty())
                updated.push_back({id, properties});
        for (const auto& [id, names] : m_removed)
            if (!names.empty())
                removed.push_back({id, QStringList(names.begin(), names.end())});
        m_updated.clear();
        m_removed.clear();
        m_announced = m_revision;
        emit ItemsPropertiesUpdated(updated, removed);
        emit LayoutUpdated(m_revision, 0);
    }

    std::map<int, MenuItem*> m_items;  // by id; the menu itself is 0
    std::map<const MenuItem*, int> m_ids;
    std::map<int, int> m_parents;
    std::map<int, QVariantMap> m_shown;  // what the host has been told of each item
    std::map<int, QVariantMap> m_updated;
    std::map<int, std::set<QString>> m_removed;
    std::map<int, unsigned> m_offered;  // the revision each unread submenu was announced at
    unsigned m_revision = 1;
    unsigned m_fetched = 0;    // the revision the host read last
    unsigned m_announced = 0;  // the revision announced last
    bool m_announcePosted = false;
};

MenuExport::MenuExport(MenuItem& tree) : m_object(new Object(tree)) {}

MenuExport::~MenuExport()
{
    m_object->Detach();
    m_object->deleteLater();
}

bool MenuExport::Publish(QDBusConnection& bus, const QString& path)
{
    return bus.registerObject(path, m_object,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties);
}

MenuExport::Node MenuExport::Layout()
{
    unsigned revision = 0;
    return *m_object->LayoutOf(0, -1, {}, revision);  // the menu itself is always there
}

std::optional<bool> MenuExport::AboutToShow(int id)
{
    return m_object->ChangedSinceRead(id);
}

bool MenuExport::Event(int id, const QString& eventId)
{
    return m_object->Handle(id, eventId);
}

unsigned MenuExport::AnnouncedRevision() const
{
    return m_object->AnnouncedRevision();
}

}  // namespace platform

#include "menu_export.moc"
