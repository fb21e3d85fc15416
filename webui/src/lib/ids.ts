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
