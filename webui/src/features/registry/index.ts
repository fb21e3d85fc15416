// The registry of ready-made todos: the page with its filters, likes and the start of a template.
export { RegistryPage } from './components/RegistryPage';
export { filterRegistry, passesCategory, matchesSearch } from './utils/filters';
