// The brand workspace: a project's business and brand voice as its agents know them. The brand
// page shows it, and so does the todo page of a todo of the brand agent, in place of the side
// panel.
export { BrandWorkspace } from './components/BrandWorkspace';
export { isBrandAgentTodo } from './brandAgent';
