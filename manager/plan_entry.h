// Input, edit and delete of plans on line 9 of the Plan view, under the plan key the view set
// in the plan image's first key buffer.
#pragma once

// Each returns 1 when the plan image changed.
int input_plan_entry();
// index into the Plan view's plan array.
int edit_plan_entry(int index);
int delete_plan_entry(int index);
