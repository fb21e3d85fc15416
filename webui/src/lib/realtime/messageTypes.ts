// The frontend socket's vocabulary: every message is {type, payload}; member names and values are
// the wire's own.
export interface RealtimeMessage<P = Record<string, unknown>> {
  type: string;
  payload: P;
}

export const ConnectionMessage = {
  CONNECTED_FRONTEND: 'connected_frontend',
  CONNECTED_AGENT: 'connected_agent',
  CONNECTED_EDGE: 'connected_edge',
} as const;

export const BroadcastMessage = {
  TODO_STATUS: 'todo:status',
  NEW_TODO: 'todo:new',
  BUSINESS_CONTEXT_UPDATED: 'business_context:updated',
  RESOURCE_CONTENT_UPDATED: 'resource:content_updated',
  HEXGRID_UPDATED: 'hexgrid:updated',
  PROJECT_SURFACES_UPDATED: 'project:surfaces_updated',
  CONTEXT_SUMMARY_UPDATED: 'context:summary_updated',
  CONTEXT_INFO_UPDATED: 'context:info_updated',
  TODO_MSG_QUEUE_UPDATE: 'todo:msg_queue_update',
  TODO_MESSAGE_REMOVED: 'todo:message_removed',
  TODO_COMMENT_UPDATE: 'todo:comment_update',
  PREDICTED_REPLY_UPDATED: 'predict:reply_updated',
  SANDBOX_STATE: 'sandbox:state',
  DEVICE_STATUS: 'device:status',
  DEVICE_TOOL_OUTPUT: 'device:tool_output',
  BRIDGE_REQUEST_RESULT: 'bridge:request_result',
  NOTIFICATION_CHANGED: 'notification:changed',
  FRONTEND_PRESENCE: 'frontend:presence',
  KILL_SWITCH: 'project:kill_switch',
} as const;

export const TaskMessage = { TASK_NEW: 'task:new_update' } as const;

export const FrontendToAgentMessage = {
  TASK_NEW: 'task:new',
  BLOCK_DIFF: 'block:diff',
  TODO_INTERRUPT_SIGNAL: 'todo:interrupt_signal',
  TODO_QUEUE_CANCEL: 'todo:queue_cancel',
  TODO_QUEUE_STEER: 'todo:queue_steer',
  CONTEXT_COMPACT_REQUEST: 'context:compact_request',
  GENERATE_REQUEST: 'generate:request',
  GENERATE_CANCEL: 'generate:cancel',
  FUNCTION_CALL_F2A_REQUEST: 'FUNCTION_CALL_F2A_REQUEST',
  TOOL_APPROVAL_RESPONSE: 'tool:approval_response',
  TOOLS_RESOLVED: 'tool:tools_resolved',
} as const;

export const FrontendToAgentResult = {
  CTX_JULIA_RESULT: 'ctx:julia_result',
  FILE_CHUNK_RESULT: 'file:chunk_result',
  EDGE_DISCONNECTED: 'edge:disconnected',
  FUNCTION_CALL_RESULT_AGENT: 'FUNCTION_CALL_RESULT_AGENT',
} as const;

export const FrontendToEdgeMessage = {
  TASK_ACTION_NEW: 'task_action:new',
  PROJECT_STATUS_SCHEDULED_DATE: 'project:status_scheduled_date',
  EDGE_CD: 'edge:cd',
  EDGE_GET_FOLDERS: 'edge:get_folders',
  EDGE_CREATE_FOLDER: 'edge:create_folder',
  EDGE_DELETE_PATH: 'edge:delete_path',
  EDGE_WRITE_FILE: 'edge:write_file',
  BLOCK_EXECUTE: 'block:execute',
  BLOCK_SAVE: 'block:save',
  BLOCK_KEYBOARD: 'block:keyboard',
  BLOCK_SIGNAL: 'block:signal',
  BLOCK_MCP_EXECUTE: 'block:mcp_execute',
  FRONTEND_FILE_CHUNK_REQUEST: 'frontend:file_chunk_request',
  FUNCTION_CALL_REQUEST_FRONT: 'FUNCTION_CALL_REQUEST_FRONT',
} as const;

export const AgentToFrontendRequest = {
  DIFF_FILE_REQUEST: 'diff:file_request',
  FILE_CHUNK_REQUEST: 'file:chunk_request',
  FUNCTION_CALL_REQUEST_AGENT: 'FUNCTION_CALL_REQUEST_AGENT',
} as const;

export const AgentToFrontendMessage = {
  PROJECT_STATUS: 'project:status',
  AGENT_STATUS: 'agent:status',
  AGENT_MCP_LIST: 'agent:mcp_list',
  TODO_MSG_START: 'todo:msg_start',
  TODO_MSG_DONE: 'todo:msg_done',
  TODO_MSG_STOP_SEQUENCE: 'todo:msg_stop_sequence',
  TODO_MSG_META_USR: 'todo:msg_meta_usr',
  TODO_MSG_META_AI: 'todo:msg_meta_ai',
  TODO_DIR_RESULT: 'dir_result:todos',
  BLOCK_DIFF_RESULT: 'block:diff_result',
  BLOCK_START_UNIVERSAL: 'block:start_universal',
  BLOCK_MESSAGE: 'block:message',
  BLOCK_END: 'block:end',
  TODO_NEW_MESSAGE: 'todo:new_message',
  TODO_NEW_MESSAGE_CREATED: 'todo:new_message_created',
  PAYMENT_STATUS: 'payment:status',
  PAYMENT_WEBHOOK: 'payment:webhook',
  FUNCTION_CALL_F2A_RESULT: 'FUNCTION_CALL_F2A_RESULT',
  CONTEXT_COMPACT_RESULT: 'context:compact_result',
  GENERATE_RESULT: 'generate:result',
  PREDICT_REPLY: 'predict:reply',
  BLOCK_UPDATE: 'BLOCK_UPDATE',
  NOTIFY: 'NOTIFY',
} as const;

export const EdgeToFrontendMessage = {
  TASK_ACTION_UPDATE: 'task_action:update',
  EDGE_STATUS: 'edge:status',
  EDGE_CONFIG_UPDATE: 'EDGE_CONFIG_UPDATE',
  EDGE_CD_RESPONSE: 'edge:cd_response',
  EDGE_GET_FOLDERS_RESPONSE: 'edge:get_folders_response',
  EDGE_CREATE_FOLDER_RESPONSE: 'edge:create_folder_response',
  EDGE_DELETE_PATH_RESPONSE: 'edge:delete_path_response',
  EDGE_WRITE_FILE_RESPONSE: 'edge:write_file_response',
  BLOCK_SH_MSG_RESULT: 'block:sh_msg_result',
  BLOCK_SH_MSG_START: 'block:sh_msg_start',
  BLOCK_SH_DONE: 'block:sh_done',
  BLOCK_SAVE_RESULT: 'block:save_result',
  BLOCK_ERROR_RESULT: 'block:error_result',
  BLOCK_META_RESULT: 'block:meta_result',
  BLOCK_FILE_CHANGED: 'block:file_changed',
  BLOCK_MCP_RESULT: 'block:mcp_result',
  FRONTEND_FILE_CHUNK_RESULT: 'frontend:file_chunk_result',
  FUNCTION_CALL_RESULT_FRONT: 'FUNCTION_CALL_RESULT_FRONT',
  FUNCTION_CALL_OUTPUT_FRONT: 'FUNCTION_CALL_OUTPUT_FRONT',
  PREVIEW_HTTP_RESPONSE: 'preview:http_response',
  PREVIEW_HTTP_RESPONSE_CHUNK: 'preview:http_response_chunk',
} as const;

export const FrontendToServerMessage = {
  BLOCK_UPDATE: 'BLOCK_UPDATE',
  BLOCK_APPROVAL_INTENT: 'BLOCK_APPROVAL_INTENT',
  FRONTEND_PRESENCE: 'frontend:presence_report',
} as const;

export const FrontendToBridgeMessage = {
  BLOCK_CANCEL: 'bridge:block_cancel',
  BLOCK_INPUT: 'bridge:block_input',
  BLOCK_DETACH: 'bridge:block_detach',
} as const;

export const TODO_STATUSES = [
  'PROPOSED', 'DISMISSED', 'TODO', 'SCHEDULED', 'PAUSED', 'POSTPONED', 'REVIEW_REQUESTED', 'RUNNING',
  'WAITING_FOR_USER', 'COMPACTING', 'STOPPING', 'READY', 'READY_CHECKED', 'DONE', 'CANCELLED',
  'CANCELLED_CHECKED', 'ERROR', 'ERROR_CHECKED', 'ARCHIVED', 'DELETED',
] as const;
export type TodoStatus = (typeof TODO_STATUSES)[number];
export const FINISHED_STATUSES: readonly TodoStatus[] = ['DONE', 'ARCHIVED'];
export const GONE_STATUSES: readonly TodoStatus[] = ['DISMISSED', 'DELETED'];

export const BLOCK_STATUSES = ['PENDING', 'AWAITING_APPROVAL', 'RUNNING', 'COMPLETED', 'DENIED', 'ERROR'] as const;
export type BlockStatus = (typeof BLOCK_STATUSES)[number];
export const TERMINAL_BLOCK_STATUSES: readonly BlockStatus[] = ['COMPLETED', 'DENIED', 'ERROR'];

export const DEVICE_STATUSES = ['ONLINE', 'OFFLINE', 'STOPPED'] as const;
export const PROJECT_STATUSES = ['ACTIVE', 'ARCHIVED', 'MARKED_DELETED'] as const;

// The incoming types the realtime dispatch handles.
export const TOPICS: ReadonlySet<string> = new Set([
  'todo:new', 'todo:new_message', 'todo:new_message_created', 'business_context:updated',
  'resource:content_updated', 'context:summary_updated', 'context:info_updated', 'predict:reply_updated',
  'hexgrid:updated', 'project:surfaces_updated', 'project:kill_switch', 'sandbox:state', 'device:status',
  'device:tool_output', 'notification:changed', 'frontend:presence', 'NOTIFY', 'todo:msg_done',
  'block:start_universal', 'block:message', 'BLOCK_UPDATE', 'block:end', 'todo:msg_start',
  'todo:msg_meta_ai', 'todo:msg_queue_update', 'todo:message_removed', 'todo:comment_update',
  'todo:msg_meta_usr', 'todo:msg_stop_sequence', 'block:diff_result', 'frontend:file_chunk_result',
  'block:save_result', 'block:sh_msg_start', 'block:sh_msg_result', 'block:sh_done', 'edge:status',
  'EDGE_CONFIG_UPDATE', 'project:status', 'todo:status', 'payment:status', 'payment:webhook',
]);
