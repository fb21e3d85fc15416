import { describe, expect, it } from 'vitest';
import { errorText } from './errors';

const issues = (...messages: string[]) => JSON.stringify(messages.map((message) => ({ code: 'invalid_format', path: ['domain'], message })), null, 2);

describe('the text a user reads for an error', () => {
  it.each([
    ['a backend input refusal', new Error(issues('Enter a domain such as example.com')), 'Enter a domain such as example.com'],
    ['several refusals, each once', new Error(issues('Min amount is $5', 'Min amount is $5', 'Amounts are in whole cents')), 'Min amount is $5; Amounts are in whole cents'],
    ['an error object as JSON', new Error('{"message":"Billing is down","status":503}'), 'Billing is down'],
    ['JSON without messages stays as it came', new Error('[1,2]'), '[1,2]'],
    ['text that only starts like JSON', new Error('[draft] not saved'), '[draft] not saved'],
    ['a plain message', new Error('Card required'), 'Card required'],
    ['a string', 'Offline', 'Offline'],
    ['an object with a message', { message: issues('Enter a valid e-mail address') }, 'Enter a valid e-mail address'],
    ['anything else', { code: 7 }, '{"code":7}'],
  ])('%s', (_, thrown, text) => expect(errorText(thrown)).toBe(text));
});
