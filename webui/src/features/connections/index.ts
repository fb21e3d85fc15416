// The tool connections of a machine: what the agent may use there, its command-line tools and
// their sign-ins, cloud storage and MCP servers; as a panel, or as a dialog over several machines.
export { ToolConnectionsPanel, connectableTools, type PanelTab, type ToolConnectionsPanelProps } from './components/ToolConnectionsPanel';
export { ConnectionsDialog, type ConnectionsDialogProps } from './components/ConnectionsDialog';
export { ConnectorWindow, ConnectorPanel, connectorTitle, type ConnectorRequest, type ConnectorResult } from './components/ConnectorWindow';
export { connectorOf, connectedIn, type Connector } from './logic/connector';

// What a machine has connected, for lists of the user's connections.
export { machineConnections, type Connection } from './logic/vault';
export { DEVICE_GROUPS, groupsFor, groupState, STATE_TEXT, MIXED_TEXT } from './logic/permissionState';
