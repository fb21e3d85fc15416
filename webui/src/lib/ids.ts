// The identifiers that appear in the application's paths.
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

export function isUuid(text: string): boolean {
  return UUID.test(text);
}

export const isTodoId = isUuid;

// A project id, or "default" for the user's default project.
export function isViewId(text: string): boolean {
  return text === 'default' || isUuid(text);
}

// A block's id as the chat keys it, and a board card's: nothing that reads as a path or address.
export function isBlockId(text: string): boolean {
  return /^[A-Za-z0-9][A-Za-z0-9_.:-]{0,127}$/.test(text);
}
export const isCardId = isBlockId;
