// The machines whose tool connections the screens show and edit, as the connection panels take
// them: a device or an edge as one machine, a user's several machines as one list, the
// permissions and context a panel works with, and the hand-over of a setup request to an agent.
export { deviceMachine, edgeMachine, machinesOf } from './machine';
export { promptAgent } from './promptAgent';
export type { PanelContext, PanelMachine, PanelPermissions } from './types';
