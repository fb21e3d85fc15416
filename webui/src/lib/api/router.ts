// The shape of the backend's RPC procedures this web UI calls, for typing only: this file is
// imported with `import type` and never reaches the bundle. Later screens add their procedures.
import { initTRPC } from '@trpc/server';

const t = initTRPC.create();
const input = <T>() => (v: unknown) => v as T;

export interface AppUser {
  id: string;
  email?: string;
  name?: string;
  // A picture's web address, or the id of an uploaded attachment.
  image?: string | null;
  lastProjectId?: string | null;
  projectIdToAgentId?: Record<string, string>;
  isAnonymous?: boolean;
}
export type UserSettings = Record<string, unknown>;
export interface UserProfile {
  user: AppUser;
  settings: UserSettings | null;
}
export interface BillingInfoResult {
  addressValid?: boolean;
  vatNumber?: string | null;
  vatStatus?: string | null;
}

export type TodoStatus =
  | 'PROPOSED' | 'DISMISSED' | 'TODO' | 'SCHEDULED' | 'PAUSED' | 'POSTPONED' | 'REVIEW_REQUESTED' | 'RUNNING'
  | 'WAITING_FOR_USER' | 'COMPACTING' | 'STOPPING' | 'READY' | 'READY_CHECKED' | 'DONE' | 'CANCELLED'
  | 'CANCELLED_CHECKED' | 'ERROR' | 'ERROR_CHECKED' | 'ARCHIVED' | 'DELETED';
export interface Project {
  id: string;
  name: string;
  ownerId: string;
  status: 'ACTIVE' | 'ARCHIVED' | 'MARKED_DELETED';
  isShared?: boolean;
  createdAt: number;
  todoCount?: number;
  memberCount?: number;
  killSwitch?: KillSwitch | null;
  businessContextId?: string | null;
}
// A project's business: who it is and how it speaks.
export interface BusinessContextFields {
  name?: string;
  website?: string;
  description?: string;
  brandVoice?: string;
}
export interface BusinessContext {
  id?: string;
  projectId: string;
  name: string;
  website?: string | null;
  description?: string | null;
  brandVoice?: string | null;
  updatedAt?: number;
}
export interface ProjectMember {
  userId: string;
  name?: string;
  email?: string;
  image?: string | null;
  role?: string;
}
export interface ProjectGroup {
  slug: string;
  name: string;
  description?: string;
  pinned?: boolean;
  archived: boolean;
  order: number;
  total?: number;
}
// A project's emergency stop while it is set.
export interface KillSwitch {
  scope: 'user' | 'project';
  userId: string;
  auto?: boolean;
  limit?: number;
  pressedAt?: number;
}
// A card an agent placed on the board.
export interface BoardSurface {
  id: string;
  ref: string;
  title?: string | null;
  group?: string | null;
}
// A scheduled wake-up of a todo.
export interface Wait {
  waitId: string;
  todoId: string;
  message?: string;
  expr?: string;
  repeat?: boolean;
  hasWebhook?: boolean;
  nextFireAt?: number | null;
}
export interface Todo {
  id: string;
  projectId: string;
  content: string;
  status: TodoStatus;
  creatorId?: string;
  ownerId?: string;
  agentSettingsId?: string | null;
  groupTag?: string | null;
  starred?: boolean;
  scheduledTimestamp?: number | null;
  createdAt: number;
  updatedAt?: number;
  lastActivityAt: number;
  messageCount?: number;
  privateOwnerId?: string | null;
  contributorIds?: string[];
  parentTodoId?: string | null;
  statusRev?: number;
  autoDone?: boolean;
}
// A todo as the board's rows hold it.
export type TodoRow = Todo;
// A block of a message and a message of a todo: the keys the realtime layer patches; the
// backend's other keys pass through untouched.
export interface Block {
  id: string;
  type?: string;
  parentBlockId?: string | null;
  status?: string;
  generationCompleted?: boolean;
  content?: string;
  result?: string;
  originalContent?: string;
  modifiedContent?: string;
  initialOriginalContent?: string;
  [key: string]: unknown;
}
export interface Message {
  id: string;
  role?: string;
  userId?: string | null;
  content?: string;
  blocks: Block[];
  streaming?: boolean;
  queued?: boolean;
  [key: string]: unknown;
}
// An attachment as a message carries it (without its bytes).
export interface ComposerAttachment {
  id: string;
  uri: string;
  originalName: string;
  mimeType: string;
  fileSize: number;
  createdAt: number;
  modifiedAt: number;
  status: string;
  isPublic?: boolean;
  permissions?: number | null;
}
// A todo with its last messages, as todo.get and todo.subscribe answer.
export interface TodoDetail extends Todo {
  messages: Message[];
  // --- The todo page's reading of a todo.
  messageIds?: string[];
  hasMoreMessages?: boolean;
  fileChanges?: FileChange[];
  children?: Todo[];
  latestLaunchedTodoId?: string | null;
  isPublic?: boolean;
  commentsEnabled?: boolean;
  kind?: string;
  surface?: unknown;
  // --- end of the todo page's reading.
}
// --- The todo page: a changed file, a comment, a compaction summary.
export interface FileChange {
  path: string;
  originalContent: string;
  modifiedContent: string;
  blockId?: string | null;
  edgeId?: string | null;
}
export interface ChatComment {
  id: string;
  messageId: string;
  authorId: string;
  content: string;
  createdAt: number;
  editedAt?: number | null;
  quote?: { exact: string } | null;
  resolved?: boolean;
  authorName?: string | null;
  authorPicture?: string | null;
}
export interface CompactionSummaryRecord {
  timestamp: number;
  messageIds?: string[];
  summaryAttachment?: { id: string; [key: string]: unknown } | null;
  summary?: string | null;
  outputTokens?: number;
}
// --- end of the todo page's records.
export interface TodoPage {
  items: Todo[];
  nextCursor: number | null;
}
export interface AgentSettings extends GlobalAgentSettings {
  id: string;
  name: string;
  color?: string | null;
  contextDocuments?: { id: string; originalName?: string; fileSize?: number; [key: string]: unknown }[];
  isDefault?: boolean;
  isSetupAgent?: boolean;
  // --- The brand agent: its todos show the project's brand workspace.
  isBrandAgent?: boolean;
}
// An agent's tool server on one machine; "quelmo" is an older name of "quelmo_edge".
export interface EdgeMcpConfig {
  enabled?: boolean;
  deviceType?: string;
  quelmo_edge?: { workspacePaths: string[] };
  quelmo?: { workspacePaths: string[] };
}
export interface Device {
  id: string;
  name: string;
  status: 'ONLINE' | 'OFFLINE' | 'STOPPED';
  identity?: { sandboxId?: string } | null;
  deviceType?: string;
  workspacePaths?: string[];
}
// --- What a machine reports of its command-line tools, by tool id.
export interface DeviceToolState {
  installed: boolean;
  version?: string;
  authenticated?: boolean;
  statusOutput?: string;
}
export interface DeviceToolOpAnswer {
  ok: boolean;
  cmd?: string | null;
  output?: string | null;
  error?: string | null;
  exitCode?: number | null;
  tools?: Record<string, DeviceToolState> | null;
}
export interface Device {
  platform?: string;
  arch?: string;
  metadata?: { installedTools?: Record<string, DeviceToolState> } | null;
}
export interface Edge {
  installedTools?: Record<string, DeviceToolState>;
}
// --- end of the machines' tools.
export interface Edge {
  id: string;
  deviceId?: string;
  name?: string;
  status?: string;
  deviceType?: string;
  workspacePaths?: string[];
  workspacepaths?: string[];
}
// --- Agent settings: an agent's own values, and the user's defaults for what an agent leaves open.
export interface PermissionLists {
  allow: string[];
  ask: string[];
  deny: string[];
}
// false: off; true or "on": always; "auto": only while no local desktop is online.
export type MachineEnabled = boolean | 'on' | 'auto';
export interface DeviceAgentConfig {
  workspacePaths?: string[];
  enabled?: MachineEnabled;
}
export interface GlobalAgentSettings {
  systemMessage?: string;
  model?: string | null;
  thinkingLevel?: string | null;
  permissions?: PermissionLists;
  devicesConfig?: Record<string, DeviceAgentConfig>;
  edgesMcpConfigs?: Record<string, EdgeMcpConfig>;
}
export interface AgentSettingsUpdates extends GlobalAgentSettings {
  name?: string;
  color?: string | null;
  contextDocuments?: AgentSettings['contextDocuments'];
}
// --- end of agent settings.
export interface SearchHit {
  todoId: string;
  projectId?: string;
  messageId?: string;
  snippet?: string;
}
export interface UnifiedSearchResult {
  todos: Todo[];
  hits: SearchHit[];
  warnings?: string[];
}

export interface ClaimPreview {
  seedProjectId: string;
  name?: string | null;
  gift?: unknown;
  activationPackage?: unknown;
}
export interface Share {
  id: string;
  text: string;
}
export interface TodoTemplate {
  id: string;
  name: string;
  description?: string | null;
  body?: string | null;
  requirements?: string[];
  categories?: string[];
  agentConfig?: { name?: string | null; color?: string | null; privatePrompt?: boolean | string | null } | null;
}

// The registry beside its templates: packs, per-template statistics and meta.
export interface TemplatePack {
  id: string;
  name: string;
  description?: string | null;
  todoIds: string[];
}
export interface TemplateStats {
  likes: number;
  isLiked: boolean;
  [key: string]: unknown;
}
export interface TemplateMeta {
  suggested?: boolean;
  [key: string]: unknown;
}
export interface StartFromTemplateInput {
  projectId: string;
  specId?: string;
  systemMessage?: string;
  content?: string;
  agentName?: string;
  groupTag?: string | null;
  scheduledTimestamp?: number | null;
}

// The user's API keys: listed abbreviated, shown in full once when made.
export interface ApiKey {
  name: string;
  apiKey: string;
  isDefault: boolean;
  createdAt?: number | string | null;
}

// Account and billing.
export type BillingInterval = 'month' | 'year';
export type SeatKind = 'standard' | 'premium';
export interface UsageWindow {
  usedPercent: number;
  resetsAt?: string | null;
}
export interface UsageStatus {
  session: UsageWindow;
  weekly: UsageWindow;
  allowExtraSpend: boolean;
  blocked?: boolean;
}
export interface Subscription {
  tier: string;
  status: string;
  interval: BillingInterval;
  currentPeriodEnd?: number;
  cancelAtPeriodEnd?: boolean;
}
export interface SubscriptionAnswer {
  checkoutUrl?: string;
  success?: boolean;
  message?: string;
}
export interface PaymentMethod {
  id: string;
  brand: string;
  last4: string;
  expMonth: number;
  expYear: number;
  isDefault: boolean;
}
export interface Invoice {
  id: string;
  number: string;
  created: number;
  amountPaid: number;
  currency: string;
  status: string;
  hostedInvoiceUrl?: string | null;
}
export interface InvoicePage {
  invoices: Invoice[];
  hasMore: boolean;
}
export interface Transaction {
  id: string;
  type: string;
  amount: number;
  description: string;
  createdAt: number;
}
export interface PaymentIntentAnswer {
  clientSecret: string;
  paymentIntentId?: string;
  subtotal: number;
  taxAmount: number;
  totalAmount: number;
}
export interface TeamMember {
  userId: string;
  name?: string;
  email: string;
  role: 'owner' | 'admin' | 'member';
  seat: SeatKind;
}
export interface TeamInvite {
  id: string;
  email: string;
  createdAt: number;
}
export interface Team {
  id: string;
  name: string;
  ownerId: string;
  role: 'owner' | 'admin' | 'member';
  plan: string;
  status: string;
  promoBoost?: boolean;
  joinDomain: string | null;
  domainJoinEnabled: boolean;
  sharedProjectIds: string[];
  landingProjectId: string | null;
  seats: { standard: number; premium: number };
  members: TeamMember[];
  invites: TeamInvite[];
}
export interface SubscriptionBilling {
  editable: boolean;
  teamId: string | null;
  interval?: BillingInterval;
  seats?: { standard: number; premium: number };
  occupied?: { standard: number; premium: number };
  pendingChange?: { standard: number; premium: number } | null;
  total?: number;
}
export interface SeatQuote {
  quoteId: string;
  standard: number;
  premium: number;
  currentTotal: number;
  newTotal: number;
  amountDue: number;
  interval: BillingInterval;
}
export interface SeatChangeAnswer {
  clientSecret?: string;
  hostedInvoiceUrl?: string;
  success?: boolean;
  message?: string;
}
export interface UsageDay {
  date: string;
  cost: number;
  requests?: number;
}
export interface UsageReport {
  days: UsageDay[];
  total: number;
}
export interface TeamUsageReport {
  members: { userId: string; name?: string; email?: string; total: number }[];
  total: number;
}
export interface CouponInfo {
  code: string;
  days: number;
  tier: string;
  validFrom: string;
  validTo: string;
  requireFacebook: boolean;
}
export interface CouponStatus {
  eligible: boolean;
  redeemedUntil: string | null;
}

// A notification feed entry as the assistant's catch-up reads it.
export interface FeedEntry {
  seq: number;
  kind: string;
  todoId?: string | null;
  projectId?: string | null;
  title?: string | null;
  message?: string | null;
  createdAt?: number;
}

// The router exists for its type alone (AppRouter): nothing of it reaches the bundle.
// eslint-disable-next-line @typescript-eslint/no-unused-vars -- only `typeof appRouter` is used
const appRouter = t.router({
  claim: t.router({
    mint: t.procedure.input(input<{ projectId: string; name?: string }>()).mutation(() => ({}) as { token: string }),
    preview: t.procedure.input(input<{ token: string }>()).query(() => ({}) as ClaimPreview),
    redeem: t.procedure.input(input<{ token: string }>()).mutation(() => ({}) as { newProjectId: string }),
  }),
  share: t.router({
    create: t.procedure.input(input<{ text: string }>()).mutation(() => ({}) as { id: string }),
    get: t.procedure.input(input<{ id: string }>()).query(() => ({}) as Share),
  }),
  todoRegistry: t.router({
    listTemplates: t.procedure
      .input(input<{ category: string }>())
      .query(() => [] as TodoTemplate[]),
    listPacks: t.procedure.input(input<Record<string, never>>()).query(() => [] as TemplatePack[]),
    getAllStats: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as Record<string, TemplateStats>),
    getAllTemplateMeta: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as Record<string, TemplateMeta>),
    toggleLike: t.procedure.input(input<{ templateId: string }>()).mutation(() => ({}) as { likes: number; isLiked: boolean }),
  }),
  enroll: t.router({
    mint: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ token: '' })),
  }),
  user: t.router({
    profile: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserProfile),
    setDefaultProject: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
    exportData: t.procedure.input(input<Record<string, never>>()).mutation(() => ({}) as unknown),
    deleteAccount: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ ok: true })),
    updateProjectAgentMapping: t.procedure
      .input(input<{ projectId: string; agentSettingsId: string }>())
      .mutation(() => ({ ok: true })),
  }),
  todo: t.router({
    updateMessage: t.procedure.input(input<{ todoId: string; messageId: string; content: string }>()).mutation(() => ({}) as Message),
    clearBlockResult: t.procedure.input(input<{ todoId: string; blockId: string }>()).mutation(() => ({ ok: true })),
    // Deleting keeps the todo for a while: restore brings it back with the status it had.
    delete: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({ ok: true })),
    restore: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({}) as Todo),
    reportAiOutput: t.procedure.input(input<{ details: string }>()).mutation(() => ({ ok: true })),
    get: t.procedure
      .input(input<{ todoId: string; messageLimit?: number }>())
      .query(() => ({}) as TodoDetail),
    list: t.procedure
      .input(
        input<{
          projectId: string;
          agentSettingsId?: string;
          limit?: number;
          search?: string;
          starredOnly?: boolean;
          contributorIds?: string[];
          includePrivate?: boolean;
          cursor?: number | null;
        }>(),
      )
      .query(() => ({}) as TodoPage),
    update: t.procedure
      .input(input<{ todoId: string; content?: string; starred?: boolean; groupTag?: string | null; isPublic?: boolean }>())
      .mutation(() => ({}) as Todo),
    updateStatus: t.procedure.input(input<{ todoId: string; status: TodoStatus }>()).mutation(() => ({}) as Todo),
    updateAndStart: t.procedure
      .input(input<{ todoId: string; agentSettings?: string | null; content?: string; messageId?: string; autoDone?: boolean }>())
      .mutation(() => ({}) as Todo),
    subscribe: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({}) as TodoDetail),
    listChildren: t.procedure.input(input<{ todoId: string }>()).query(() => [] as Todo[]),
    searchUnified: t.procedure
      .input(input<{ query: string; projectId?: string }>())
      .query(() => ({}) as UnifiedSearchResult),
    updateAgentMapping: t.procedure
      .input(input<{ todoId: string; agentSettingsId: string }>())
      .mutation(() => ({}) as Todo),
    // The in-page assistant's thread.
    listOrchestrators: t.procedure.input(input<{ projectId: string; limit?: number }>()).query(() => [] as Todo[]),
    // --- Sending from the composer.
    addMessage: t.procedure
      .input(
        input<{
          todoId: string;
          projectId: string;
          content: string;
          agentSettings?: string | null;
          scheduledTimestamp?: number | null;
          attachments?: ComposerAttachment[];
          autoDone?: boolean;
          origin?: string;
        }>(),
      )
      .mutation(() => ({}) as Message),
    // --- end of sending.
    // --- The todo page: older messages.
    getMessages: t.procedure
      .input(input<{ todoId: string; before?: string; limit?: number }>())
      .query(() => ({}) as { messages: Message[]; hasMore: boolean }),
    // --- end of older messages.
    // --- A shared todo, read by anyone with its address: todo.get's record, or null.
    getPublic: t.procedure
      .input(input<{ todoId: string; messageLimit?: number }>())
      .query(() => ({}) as TodoDetail | null),
    // --- end of the shared todo.
  }),
  project: t.router({
    getBrand: t.procedure.input(input<{ projectId: string }>()).query(() => null as ProjectBrand | null),
    share: t.procedure
      .input(input<{ projectId: string; email: string; role?: 'editor' | 'viewer' }>())
      .mutation(() => ({}) as { member: ProjectMember | null; invited: boolean }),
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Project[]),
    create: t.procedure.input(input<{ name: string }>()).mutation(() => ({}) as Project),
    update: t.procedure.input(input<{ projectId: string; name: string }>()).mutation(() => ({}) as Project),
    delete: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
    startFromTemplate: t.procedure.input(input<StartFromTemplateInput>()).mutation(() => ({}) as Todo),
    members: t.procedure.input(input<{ projectId: string }>()).query(() => [] as ProjectMember[]),
    groups: t.procedure.input(input<{ projectId: string }>()).query(() => [] as ProjectGroup[]),
    subscribe: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
    surfaces: t.procedure.input(input<{ projectId: string }>()).query(() => [] as BoardSurface[]),
    upsertGroup: t.procedure
      .input(
        input<{ projectId: string; slug: string; name?: string; description?: string; pinned?: boolean; archived?: boolean; order?: number }>(),
      )
      .mutation(() => ({}) as ProjectGroup),
    reorderGroups: t.procedure.input(input<{ projectId: string; slugs: string[] }>()).mutation(() => ({ ok: true })),
    suggestGroups: t.procedure
      .input(input<{ projectId: string; texts: string[]; privateLane?: boolean }>())
      .mutation(() => ({}) as { slugs: (string | null)[] }),
    upsertSurface: t.procedure
      .input(input<{ projectId: string; surfaceId: string; ref: string; title?: string; group?: string | null }>())
      .mutation(() => ({}) as { id: string; createdAt: number }),
    deleteSurface: t.procedure.input(input<{ projectId: string; surfaceId: string }>()).mutation(() => ({ ok: true })),
    createTodo: t.procedure
      .input(
        input<{
          projectId: string;
          todoId: string;
          content: string;
          agentSettings?: string | null;
          groupTag?: string | null;
          scheduledTimestamp?: number | null;
          origin?: string;
          kind?: string;
          attachments?: ComposerAttachment[];
          groupName?: string | null;
          autoDone?: boolean;
          parentTodoId?: string | null;
        }>(),
      )
      .mutation(() => ({}) as Todo),
    pressKillSwitch: t.procedure
      .input(input<{ projectId: string; scope: 'user' | 'project' }>())
      .mutation(() => ({}) as { killSwitch: KillSwitch }),
    releaseKillSwitch: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  }),
  wait: t.router({
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Wait[]),
  }),
  // Read by views of later screens; the realtime layer patches or refreshes them.
  comment: t.router({
    list: t.procedure.input(input<{ todoId: string }>()).query(() => [] as ChatComment[]),
    // --- The todo page's comment writes and rights.
    add: t.procedure.input(input<{ todoId: string; messageId: string; content: string; quote?: { exact: string } | null }>()).mutation(() => ({}) as ChatComment),
    edit: t.procedure.input(input<{ todoId: string; commentId: string; content: string }>()).mutation(() => ({}) as ChatComment),
    delete: t.procedure.input(input<{ todoId: string; commentId: string }>()).mutation(() => ({ ok: true })),
    resolve: t.procedure.input(input<{ todoId: string; messageId: string; resolved: boolean }>()).mutation(() => ({ ok: true })),
    // --- end of the comment writes.
  }),
  context: t.router({
    compact: t.procedure.input(input<{ todoId: string }>()).mutation(() => ({ ok: true })),
    getSummaries: t.procedure.input(input<{ todoId: string }>()).query(() => [] as CompactionSummaryRecord[]),
    getContextInfo: t.procedure
      .input(input<{ todoId: string; model?: string }>())
      .query(() => ({}) as { usedTokens?: number; contextWindow?: number; model?: string }),
  }),
  businessContext: t.router({
    get: t.procedure.input(input<{ projectId: string }>()).query(() => null as BusinessContext | null),
    create: t.procedure
      .input(input<{ projectId: string; name: string; website?: string; description?: string; brandVoice?: string }>())
      .mutation(() => ({}) as BusinessContext),
    update: t.procedure
      .input(input<{ projectId: string; updates: BusinessContextFields }>())
      .mutation(() => ({}) as BusinessContext),
    delete: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
    voiceSources: t.procedure.input(input<{ projectId: string }>()).query(() => [] as VoiceSource[]),
    collectVoiceSource: t.procedure.input(input<{ projectId: string; url: string }>()).mutation(() => ({}) as VoiceSource),
    removeVoiceSource: t.procedure.input(input<{ projectId: string; sourceId: string }>()).mutation(() => ({ ok: true })),
    refineBrandVoice: t.procedure.input(input<{ projectId: string; instructions: string }>()).mutation(() => ({}) as BusinessContext),
    restartSetup: t.procedure.input(input<{ projectId: string }>()).mutation(() => ({ ok: true })),
  }),
  resource: t.router({
    list: t.procedure.input(input<{ projectId: string; parentUri?: string }>()).query(() => [] as ResourceEntry[]),
    createFolder: t.procedure.input(input<{ projectId: string; parentUri?: string; name: string }>()).mutation(() => ({}) as ResourceEntry),
    putContent: t.procedure.input(input<{ projectId: string; uri: string; content: string }>()).mutation(() => ({}) as ResourceEntry),
    delete: t.procedure.input(input<{ projectId: string; uri: string }>()).mutation(() => ({ ok: true })),
    storageUsage: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { usedBytes: number; limitBytes: number }),
    getContent: t.procedure.input(input<{ uri: string; projectId: string }>()).query(() => null as unknown),
  }),
  hexGrid: t.router({
    listTiles: t.procedure.input(input<{ gridId: string }>()).query(() => [] as HexTile[]),
    updateTile: t.procedure.input(input<{ gridId: string; q: number; r: number; label?: string; color?: string }>()).mutation(() => ({}) as HexTile),
    listGrids: t.procedure.input(input<{ projectId: string }>()).query(() => [] as unknown[]),
  }),
  feed: t.router({
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as (FeedEntry & { scope: string; read: boolean })[]),
    markRead: t.procedure.input(input<{ scope: string; seqs: number[] }>()).mutation(() => ({ ok: true })),
    // The assistant's catch-up on what finished, failed or needs the user.
    drain: t.procedure
      .input(input<{ projectId: string; limit?: number; reader?: string }>())
      .query(() => ({}) as { items: FeedEntry[] }),
    markSeen: t.procedure.input(input<{ seqs: number[] }>()).mutation(() => ({ ok: true })),
    markHeard: t.procedure.input(input<{ seqs: number[] }>()).mutation(() => ({ ok: true })),
  }),
  activationOffer: t.router({
    redeem: t.procedure.input(input<{ offerId: string }>()).mutation(() => ({}) as ActivationOffer),
    snooze: t.procedure.input(input<{ offerId: string; until?: number }>()).mutation(() => ({}) as ActivationOffer),
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as unknown[]),
  }),
  billing: t.router({
    getSubscriptionPlans: t.procedure.input(input<Record<string, never>>()).query(() => [] as { tier: string; intervals: string[] }[]),
    promoInfo: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as PromoInfo),
    getUsageStatus: t.procedure.input(input<{ projectId?: string }>()).query(() => ({}) as UsageStatus),
    getBalance: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { balance: number }),
    getSubscription: t.procedure.input(input<Record<string, never>>()).query(() => null as Subscription | null),
    getTeams: t.procedure.input(input<Record<string, never>>()).query(() => [] as Team[]),
    getPaymentMethods: t.procedure.input(input<Record<string, never>>()).query(() => [] as PaymentMethod[]),
    setDefaultPaymentMethod: t.procedure.input(input<{ paymentMethodId: string }>()).mutation(() => ({}) as { success: boolean }),
    deletePaymentMethod: t.procedure.input(input<{ paymentMethodId: string }>()).mutation(() => ({}) as { success: boolean }),
    getInvoices: t.procedure.input(input<{ limit: number; startingAfter?: string }>()).query(() => ({}) as InvoicePage),
    getTransactions: t.procedure.input(input<{ limit?: number }>()).query(() => [] as Transaction[]),
    createPaymentIntent: t.procedure
      .input(input<{ amount: number; paymentMethodId?: string }>())
      .mutation(() => ({}) as PaymentIntentAnswer),
    createSubscription: t.procedure.input(input<{ tier: string; interval: BillingInterval }>()).mutation(() => ({}) as SubscriptionAnswer),
    updateSubscription: t.procedure.input(input<{ tier: string; interval: BillingInterval }>()).mutation(() => ({}) as SubscriptionAnswer),
    setAllowExtraSpend: t.procedure.input(input<{ allow: boolean }>()).mutation(() => ({}) as { allowExtraSpend: boolean }),
    addTeamMember: t.procedure.input(input<{ teamId: string; email: string }>()).mutation(() => ({}) as TeamInvite),
    revokeTeamInvite: t.procedure.input(input<{ teamId: string; inviteId: string }>()).mutation(() => ({}) as { success: boolean }),
    removeTeamMember: t.procedure.input(input<{ teamId: string; userId: string }>()).mutation(() => ({}) as { success: boolean }),
    setTeamMemberRole: t.procedure
      .input(input<{ teamId: string; userId: string; role: 'admin' | 'member' }>())
      .mutation(() => ({}) as { success: boolean }),
    setTeamMemberSeat: t.procedure
      .input(input<{ teamId: string; userId: string; seat: SeatKind }>())
      .mutation(() => ({}) as { success: boolean }),
    setTeamJoinDomain: t.procedure.input(input<{ teamId: string; domain: string | null }>()).mutation(() => ({}) as { success: boolean }),
    setTeamProject: t.procedure
      .input(input<{ teamId: string; projectId: string; shared: boolean }>())
      .mutation(() => ({}) as { success: boolean }),
    setTeamLandingProject: t.procedure
      .input(input<{ teamId: string; projectId: string | null }>())
      .mutation(() => ({}) as { success: boolean }),
    getSubscriptionBilling: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as SubscriptionBilling),
    getTeamSeatQuote: t.procedure
      .input(input<{ teamId: string; standard: number; premium: number }>())
      .query(() => ({}) as SeatQuote),
    confirmTeamSeatChange: t.procedure.input(input<{ quoteId: string }>()).mutation(() => ({}) as SeatChangeAnswer),
  }),
  usage: t.router({
    getUsage: t.procedure.input(input<{ startDate: string; endDate: string }>()).query(() => ({}) as UsageReport),
    getTeamUsage: t.procedure
      .input(input<{ startDate: string; endDate: string; ownerId: string }>())
      .query(() => ({}) as TeamUsageReport),
  }),
  coupon: t.router({
    info: t.procedure.input(input<{ code: string }>()).query(() => ({}) as CouponInfo),
    status: t.procedure.input(input<{ code: string }>()).query(() => ({}) as CouponStatus),
    redeem: t.procedure.input(input<{ code: string }>()).mutation(() => ({}) as { success: boolean; redeemedUntil: string }),
  }),
  agentSettings: t.router({
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as AgentSettings[]),
    // The desktop application's -w folders.
    create: t.procedure.input(input<{ name?: string }>()).mutation(() => ({}) as AgentSettings),
    updateEdgeMCPConfig: t.procedure
      .input(input<{ agentSettingsId: string; edgeId: string; mcpName: 'quelmo_edge'; config: { workspacePaths: string[] } }>())
      .mutation(() => ({}) as AgentSettings),
    get: t.procedure.input(input<{ agentSettingsId: string }>()).query(() => ({}) as AgentSettings),
    getGlobal: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as GlobalAgentSettings),
    update: t.procedure
      .input(input<{ agentSettingsId: string; updates: AgentSettingsUpdates }>())
      .mutation(() => ({}) as AgentSettings),
    updateGlobal: t.procedure.input(input<GlobalAgentSettings>()).mutation(() => ({}) as GlobalAgentSettings),
    delete: t.procedure.input(input<{ agentSettingsId: string }>()).mutation(() => ({ ok: true })),
    reorder: t.procedure.input(input<{ agentSettingsIds: string[] }>()).mutation(() => [] as AgentSettings[]),
    ensureForSpec: t.procedure.input(input<{ specId: string }>()).mutation(() => ({}) as AgentSettings),
  }),
  device: t.router({
    update: t.procedure.input(input<{ id: string; name?: string; description?: string }>()).mutation(() => ({}) as Device),
    access: t.procedure.input(input<{ id: string }>()).query(() => ({}) as { owner: boolean; sharedWith: string[] }),
    share: t.procedure.input(input<{ id: string; email: string }>()).mutation(() => ({}) as { sharedWith: string[] }),
    unshare: t.procedure.input(input<{ id: string; email: string }>()).mutation(() => ({}) as { sharedWith: string[] }),
    locality: t.procedure.input(input<{ id: string }>()).query(() => ({}) as { isLocal: boolean }),
    latestBridgeVersion: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as { version: string }),
    reboot: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
    setWallpaperMode: t.procedure.input(input<{ id: string; mode: 'off' | 'status' | 'daily' }>()).mutation(() => ({}) as Device),
    refreshWallpaper: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
    rotateCdpToken: t.procedure.input(input<{ id: string }>()).mutation(() => ({}) as { token: string }),
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Device[]),
    cloud: t.procedure.input(input<Record<string, never>>()).query(() => [] as Device[]),
    setWorkspacePaths: t.procedure.input(input<{ id: string; paths: string[] }>()).mutation(() => ({}) as Device),
    rename: t.procedure.input(input<{ id: string; name: string }>()).mutation(() => ({}) as Device),
    // A command run on a device, to completion.
    exec: t.procedure
      .input(input<{ id: string; cmd: string; timeoutMs: number; output?: string; projectId?: string }>())
      .mutation(() => ({}) as { exitCode: number | null; stdout: string; timedOut: boolean; truncated?: boolean }),
    // --- Tool operations: output streams as "device:tool_output" under the operation id.
    toolOp: t.procedure
      .input(input<{ id: string; toolKey: string; kind: 'install' | 'uninstall' | 'update' | 'forget'; operationId: string }>())
      .mutation(() => ({}) as DeviceToolOpAnswer),
    cancelToolOp: t.procedure.input(input<{ id: string; operationId: string }>()).mutation(() => ({ ok: true })),
    scanTools: t.procedure.input(input<{ id: string }>()).mutation(() => ({}) as Record<string, DeviceToolState>),
    // --- end of the tool operations.
  }),
  edge: t.router({
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as Edge[]),
    update: t.procedure
      .input(input<{ edgeId: string; updates: { workspacepaths?: string[]; name?: string } }>())
      .mutation(() => ({}) as Edge),
  }),
  apiKey: t.router({
    getDefault: t.procedure
      .input(input<Record<string, never>>())
      .query(() => null as { name: string; apiKey: string } | null),
    list: t.procedure.input(input<Record<string, never>>()).query(() => [] as ApiKey[]),
    create: t.procedure.input(input<{ name: string }>()).mutation(() => ({}) as ApiKey),
    setDefault: t.procedure.input(input<{ name: string }>()).mutation(() => ({ ok: true })),
    delete: t.procedure.input(input<{ name: string }>()).mutation(() => ({ ok: true })),
  }),
  settings: t.router({
    getUserSettings: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as UserSettings),
    updateUserSettings: t.procedure
      .input(input<{ settings: UserSettings }>())
      .mutation(() => ({}) as UserSettings),
    updateBillingInfo: t.procedure
      .input(input<Record<string, unknown>>())
      .mutation(() => ({}) as BillingInfoResult),
  }),
  // Runs an agent capability function in another open frontend of the same user.
  frontendHost: t.router({
    execute: t.procedure
      .input(input<{ functionName: string; args: Record<string, unknown>; targetFrontendId: string }>())
      .mutation(() => ({}) as { success: boolean; result?: unknown; error?: string }),
  }),
  // --- The user's onboarding document.
  onboarding: t.router({
    get: t.procedure.input(input<Record<string, never>>()).query(() => ({}) as OnboardingDocument),
    update: t.procedure
      .input(input<{ completed?: boolean; todoId?: string | null }>())
      .mutation(() => ({}) as OnboardingDocument),
  }),
  // --- end of the onboarding document.
  // --- Cloud-storage sign-ins through the service (rclone remotes that use OAuth).
  rcloneOauth: t.router({
    start: t.procedure
      .input(input<{ id: string; provider: string }>())
      .mutation(() => ({}) as { state: string; authUrl: string; redirectUri?: string; loopback?: boolean }),
    status: t.procedure.input(input<{ state: string }>()).query(() => ({}) as RcloneOauthFlow),
    complete: t.procedure.input(input<{ state: string; code: string }>()).mutation(() => ({}) as RcloneOauthFlow),
    cancel: t.procedure.input(input<{ state: string; error: string }>()).mutation(() => ({}) as RcloneOauthFlow),
  }),
  // --- end of the cloud-storage sign-ins.
  metaOauth: t.router({
    start: t.procedure.input(input<{ returnUrl?: string }>()).mutation(() => ({}) as { url: string; state: string }),
    status: t.procedure.input(input<{ state?: string }>()).query(() => ({}) as { connected: boolean; pending: boolean }),
    pages: t.procedure.input(input<Record<string, never>>()).query(() => [] as { id: string; name: string }[]),
    disconnect: t.procedure.input(input<Record<string, never>>()).mutation(() => ({ ok: true })),
  }),
  sandbox: t.router({
    create: t.procedure.input(input<{ kind?: 'lite' | 'full' }>()).mutation(() => ({}) as Device),
    delete: t.procedure.input(input<{ id: string }>()).mutation(() => ({ ok: true })),
  }),
});

// --- A cloud-storage sign-in: "pending" until the service has configured the remote.
export interface RcloneOauthFlow {
  state: string;
  status: 'pending' | 'complete' | 'error' | 'cancelled';
  error?: string | null;
  remoteName?: string | null;
}
// --- end of the cloud-storage sign-in.
export type AppRouter = typeof appRouter;

// A project's business context as the brand workspace edits it.
export interface VoiceSource {
  id: string;
  url: string;
  collectedAt: number;
}
export interface ProjectBrand {
  name: string | null;
  website: string | null;
  brandVoice: string | null;
}
// One entry of a project's stored files.
export interface ResourceEntry {
  uri: string;
  name: string;
  kind: 'file' | 'folder';
  size: number;
  modifiedAt: number;
}
export interface HexTile {
  q: number;
  r: number;
  label?: string;
  color?: string;
}
// An offer of the notification bell.
export interface ActivationOffer {
  id: string;
  title?: string;
  kind?: string;
  snoozedUntil?: number | null;
  redeemedAt?: number | null;
}
export interface PromoInfo {
  promos: { family?: string; provider?: string; rate: number; starts: string; ends: string }[];
  boosted: boolean;
  boostRemainingPriceFactor: number;
}

// Whether the user's set-up is done, and the todo that runs it when one was made.
export interface OnboardingDocument {
  completed: boolean;
  todoId: string | null;
  updatedAt?: number | null;
}
